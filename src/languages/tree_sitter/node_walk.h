#ifndef ZARNU_TREE_SITTER_NODE_WALK_H
#define ZARNU_TREE_SITTER_NODE_WALK_H
/* A pre-order walk over the nodes of a syntax tree that visits exactly the
 * nodes a TSTreeCursor walk visits, in the same order and as the same TSNode
 * values, but keeps the state of every level, so that each step costs a few
 * reads instead of the cursor's search through hidden nodes. Written against
 * the runtime's own tree layout, so it lives beside the runtime's sources. */
#include <stdbool.h>
#include <stdint.h>
#include <tree_sitter/api.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZarnuNodeWalk ZarnuNodeWalk;

typedef enum {
    ZARNU_WALK_DONE = 0,  /* the walk is over */
    ZARNU_WALK_ENTER = 1, /* a node with children begins: they follow, then its LEAVE */
    ZARNU_WALK_LEAVE = 2, /* the last node entered and not yet left ends */
    ZARNU_WALK_LEAF = 3,  /* a node without children, begun and ended at once */
} ZarnuWalkEvent;

/* A walk over `root` and everything below it, allocated through the
 * runtime's allocator. The tree must outlive the walk. */
ZarnuNodeWalk *zarnu_node_walk_new(TSNode root);
void zarnu_node_walk_delete(ZarnuNodeWalk *walk);
/* Starts the walk again over `root`, keeping the memory it holds. */
void zarnu_node_walk_reset(ZarnuNodeWalk *walk, TSNode root);
/* The number of levels the walk's memory holds. */
uint32_t zarnu_node_walk_capacity(const ZarnuNodeWalk *walk);
/* The next event; ENTER and LEAF set *node. */
ZarnuWalkEvent zarnu_node_walk_next(ZarnuNodeWalk *walk, TSNode *node);
/* From the next step on, each subtree below the root that spans at most
 * `bytes` bytes (the largest such ones) is freed when the walk leaves it, so
 * that the tree is read once, while it is still in cache, and not again by
 * its deletion. Only for a walk that is the tree's last use but for its
 * root node: nodes the walk has left are gone, and the positions the runtime
 * works out from the root (a node's parent, its siblings) are wrong. 0 (the
 * default after a reset) frees nothing. */
void zarnu_node_walk_release_passed(ZarnuNodeWalk *walk, uint32_t bytes);
/* Right after ENTER: the node's children are passed over, the next event is
 * the node's LEAVE. */
void zarnu_node_walk_skip_children(ZarnuNodeWalk *walk);

/* What a walker asks of most nodes, read in one call: the values of
 * ts_node_symbol, ts_node_is_named, ts_node_is_missing, ts_node_is_error
 * and ts_node_child_count. */
typedef struct {
    TSSymbol symbol;
    bool named;
    bool missing;
    bool error;
    uint32_t child_count;
} ZarnuNodeFacts;
/* Filled in place: GCC builds a returned struct of this shape byte by byte
 * on the stack and reads it back whole, a read that waits for the stores. */
void zarnu_node_facts(TSNode node, ZarnuNodeFacts *facts);

/* The node ts_node_child_by_field_id gives, read off the children at once
 * in the common cases (the field names one child, or a hidden child that
 * holds it); a null node for a null node. */
TSNode zarnu_node_child_by_field(TSNode node, TSFieldId field);

#ifdef __cplusplus
}
#endif

#endif
