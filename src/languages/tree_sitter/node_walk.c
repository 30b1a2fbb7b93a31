#include "node_walk.h"

#include "alloc.h"
#include "array.h"
#include "language.h"
#include "subtree.h"
#include "tree.h"

/* Nodes are made as ts_node_new makes them, without the call. */

/* The children of one subtree being visited: those of a node entered (a
 * visible level, left when done) or of a hidden node in between (passed
 * through, as the cursor passes through it). */
typedef struct {
    const Subtree *parent;
    const TSSymbol *alias_sequence;
    Length position; /* of the next child */
    uint32_t child_index;
    uint32_t structural_child_index;
    bool visible;
} Level;

struct ZarnuNodeWalk {
    const TSTree *tree;
    TSNode root;
    bool started;
    /* A node without children was entered: its LEAVE comes next. Such a node
     * (half of all nodes are leaves) takes no level. */
    bool leaf_open;
    Array(Level) levels;
};

ZarnuNodeWalk *zarnu_node_walk_new(TSNode root) {
    ZarnuNodeWalk *walk = ts_malloc(sizeof(ZarnuNodeWalk));
    walk->tree = root.tree;
    walk->root = root;
    walk->started = false;
    walk->leaf_open = false;
    array_init(&walk->levels);
    array_reserve(&walk->levels, 16);
    return walk;
}

void zarnu_node_walk_delete(ZarnuNodeWalk *walk) {
    if (!walk) return;
    array_delete(&walk->levels);
    ts_free(walk);
}

static inline void push_level(ZarnuNodeWalk *walk, const Subtree *subtree, Length position, bool visible) {
    Level level = {subtree, NULL, position, 0, 0, visible};
    if (ts_subtree_child_count(*subtree) > 0) {
        level.alias_sequence = ts_language_alias_sequence(walk->tree->language, subtree->ptr->production_id);
    }
    array_push(&walk->levels, level);
}

ZarnuWalkEvent zarnu_node_walk_next(ZarnuNodeWalk *walk, TSNode *node) {
    if (walk->leaf_open) {
        walk->leaf_open = false;
        return ZARNU_WALK_LEAVE;
    }
    if (!walk->started) {
        walk->started = true;
        if (ts_node_is_null(walk->root)) return ZARNU_WALK_DONE;
        const Subtree *subtree = (const Subtree *)walk->root.id;
        if (ts_subtree_child_count(*subtree) == 0) {
            walk->leaf_open = true;
        } else {
            const Length position = {ts_node_start_byte(walk->root), ts_node_start_point(walk->root)};
            push_level(walk, subtree, position, true);
        }
        *node = walk->root;
        return ZARNU_WALK_ENTER;
    }
    while (walk->levels.size > 0) {
        Level *level = array_back(&walk->levels);
        const uint32_t count = ts_subtree_child_count(*level->parent);
        if (level->child_index == count) {
            const bool visible = level->visible;
            array_pop(&walk->levels);
            if (visible) return ZARNU_WALK_LEAVE;
            continue;
        }
        /* One step of the cursor's child iterator. */
        const Subtree *child = &ts_subtree_children(*level->parent)[level->child_index];
        const Length position = level->position;
        bool visible = ts_subtree_visible(*child);
        TSSymbol alias = 0;
        if (!ts_subtree_extra(*child)) {
            if (level->alias_sequence) {
                alias = level->alias_sequence[level->structural_child_index];
                visible |= alias != 0;
            }
            level->structural_child_index++;
        }
        level->position = length_add(level->position, ts_subtree_size(*child));
        level->child_index++;
        if (level->child_index < count) {
            level->position =
                length_add(level->position, ts_subtree_padding(ts_subtree_children(*level->parent)[level->child_index]));
        }
        if (visible) {
            if (ts_subtree_child_count(*child) == 0) {
                walk->leaf_open = true;
            } else {
                push_level(walk, child, position, true);
            }
            *node = (TSNode){{position.bytes, position.extent.row, position.extent.column, alias}, child, walk->tree};
            return ZARNU_WALK_ENTER;
        }
        if (ts_subtree_visible_child_count(*child) > 0) push_level(walk, child, position, false);
    }
    return ZARNU_WALK_DONE;
}

void zarnu_node_walk_skip_children(ZarnuNodeWalk *walk) {
    if (walk->leaf_open || walk->levels.size == 0) return;
    Level *level = array_back(&walk->levels);
    level->child_index = ts_subtree_child_count(*level->parent);
}
