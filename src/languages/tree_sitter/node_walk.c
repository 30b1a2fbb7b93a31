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
    const Subtree *children;
    const TSSymbol *alias_sequence;
    Length position; /* where the previous child ends; the node's start before the first */
    uint32_t child_count;
    uint32_t child_index;
    uint32_t structural_child_index;
    bool visible;
} Level;

struct ZarnuNodeWalk {
    const TSTree *tree;
    TSNode root;
    bool started;
    Array(Level) levels;
    uint32_t release_bytes; /* 0: nothing is freed */
    /* The one level on the stack whose subtree is freed when it is left (its
     * index), and where the tree holds that subtree; null: none. */
    uint32_t release_level;
    Subtree *release_slot;
    SubtreePool pool;
};

ZarnuNodeWalk *zarnu_node_walk_new(TSNode root) {
    ZarnuNodeWalk *walk = ts_malloc(sizeof(ZarnuNodeWalk));
    array_init(&walk->levels);
    walk->pool = ts_subtree_pool_new(0);
    zarnu_node_walk_reset(walk, root);
    array_reserve(&walk->levels, 16);
    return walk;
}

void zarnu_node_walk_delete(ZarnuNodeWalk *walk) {
    if (!walk) return;
    array_delete(&walk->levels);
    ts_subtree_pool_delete(&walk->pool);
    ts_free(walk);
}

void zarnu_node_walk_reset(ZarnuNodeWalk *walk, TSNode root) {
    walk->tree = root.tree;
    walk->root = root;
    walk->started = false;
    walk->levels.size = 0;
    walk->release_bytes = 0;
    walk->release_slot = NULL;
}

void zarnu_node_walk_release_passed(ZarnuNodeWalk *walk, uint32_t bytes) { walk->release_bytes = bytes; }

uint32_t zarnu_node_walk_capacity(const ZarnuNodeWalk *walk) { return walk->levels.capacity; }

/* The prefetch helpers are always inlined: GCC takes a function whose only
 * effect is a prefetch for one without effects, and drops every call to it
 * that it has not inlined first. */
#define ZARNU_PREFETCH_HELPER static inline __attribute__((always_inline))

/* After the parse the tree is out of cache, and each node's first read
 * stalls the walk, which then spends more time waiting than working: the
 * walk asks for the data of the first `most` of `count` subtrees (it may span
 * two cache lines) ahead of the steps that read it. */
ZARNU_PREFETCH_HELPER void prefetch_subtrees(const Subtree *subtrees, uint32_t count, uint32_t most) {
    if (count > most) count = most;
    for (uint32_t i = 0; i < count; i++) {
        if (!subtrees[i].data.is_inline) {
            __builtin_prefetch(subtrees[i].ptr);
            __builtin_prefetch((const char *)subtrees[i].ptr + 64);
        }
    }
}

/* The children of a level whose data is asked for ahead of the walk. */
enum { kPrefetchedChildren = 16 };

/* Asks for the children's data of the level's child at `index`, whose own
 * data was asked for when the level opened (or earlier): ahead of the walk,
 * so that it has arrived and the children's arrives in turn. */
ZARNU_PREFETCH_HELPER void prefetch_grandchildren(const Level *level, uint32_t index) {
    if (index >= level->child_count || level->children[index].data.is_inline) return;
    const Subtree sibling = level->children[index];
    prefetch_subtrees(ts_subtree_children(sibling), sibling.ptr->child_count, 8);
}

/* A level over the children of `subtree`, which has some, starting at
 * `position`. */
static inline Level open_level(const TSLanguage *language, const Subtree *subtree, Length position, bool visible) {
    return (Level){ts_subtree_children(*subtree),
                   ts_language_alias_sequence(language, subtree->ptr->production_id),
                   position,
                   subtree->ptr->child_count,
                   0,
                   0,
                   visible};
}

/* One step of the cursor's child iterator: the level's next child, where it
 * starts and its alias (0: none). A child starts after its padding, which
 * the first child shares with its parent. */
static inline const Subtree *step_child(Level *level, Length *start, TSSymbol *alias) {
    const uint32_t index = level->child_index++;
    const Subtree *child = &level->children[index];
    *start = level->position;
    if (index > 0) *start = length_add(*start, ts_subtree_padding(*child));
    level->position = length_add(*start, ts_subtree_size(*child));
    *alias = 0;
    if (!ts_subtree_extra(*child)) {
        if (level->alias_sequence) *alias = level->alias_sequence[level->structural_child_index];
        level->structural_child_index++;
    }
    return child;
}

/* The position a node starts at. */
static inline Length node_start(TSNode node) { return (Length){node.context[0], {node.context[1], node.context[2]}}; }

/* `subtree` has children. With release_bytes, a level is freed when left if
 * no level below it on the stack is and its subtree is small enough: the
 * largest such subtrees below the root, never one inside another. */
static inline void push_level(ZarnuNodeWalk *walk, const Subtree *subtree, Length position, bool visible) {
    if (walk->release_bytes != 0 && walk->release_slot == NULL && walk->levels.size > 0 &&
        ts_subtree_total_bytes(*subtree) <= walk->release_bytes) {
        walk->release_level = walk->levels.size;
        walk->release_slot = (Subtree *)subtree;
    }
    const Level level = open_level(walk->tree->language, subtree, position, visible);
    array_push(&walk->levels, level);
    prefetch_subtrees(level.children, level.child_count, kPrefetchedChildren);
    /* The steps ask two siblings ahead, which never covers the first two
     * children, and the walk goes down into the first one next. */
    prefetch_grandchildren(&level, 0);
    prefetch_grandchildren(&level, 1);
}

ZarnuWalkEvent zarnu_node_walk_next(ZarnuNodeWalk *walk, TSNode *node) {
    if (!walk->started) {
        walk->started = true;
        if (ts_node_is_null(walk->root)) return ZARNU_WALK_DONE;
        *node = walk->root;
        const Subtree *subtree = (const Subtree *)walk->root.id;
        if (ts_subtree_child_count(*subtree) == 0) return ZARNU_WALK_LEAF;
        const Length position = {ts_node_start_byte(walk->root), ts_node_start_point(walk->root)};
        push_level(walk, subtree, position, true);
        return ZARNU_WALK_ENTER;
    }
    while (walk->levels.size > 0) {
        Level *level = &walk->levels.contents[walk->levels.size - 1];
        if (level->child_index == level->child_count) {
            walk->levels.size--;
            if (walk->release_slot != NULL && walk->levels.size == walk->release_level) {
                /* An empty inline subtree takes its place, which the tree's
                 * deletion passes over. */
                const Subtree passed = *walk->release_slot;
                *walk->release_slot = (Subtree){.data = {.is_inline = true}};
                ts_subtree_release(&walk->pool, passed);
                walk->release_slot = NULL;
            }
            if (level->visible) return ZARNU_WALK_LEAVE;
            continue;
        }
        const uint32_t index = level->child_index;
        prefetch_grandchildren(level, index + 2);
        /* The run asked for when the level opened moves along with the walk,
         * for levels of many children (a file's statements, long lists). */
        if (index + kPrefetchedChildren < level->child_count) {
            prefetch_subtrees(&level->children[index + kPrefetchedChildren], 1, 1);
        }
        Length position;
        TSSymbol alias;
        const Subtree *child = step_child(level, &position, &alias);
        bool visible = ts_subtree_visible(*child) || alias != 0;
        uint32_t count = ts_subtree_child_count(*child);
        /* A hidden node with one child that leads to visible nodes is passed
         * through without a level: the child starts where it starts. */
        while (!visible && count == 1 && ts_subtree_visible_child_count(*child) > 0) {
            const TSSymbol *aliases = ts_language_alias_sequence(walk->tree->language, child->ptr->production_id);
            child = &ts_subtree_children(*child)[0];
            visible = ts_subtree_visible(*child);
            alias = 0;
            if (aliases && !ts_subtree_extra(*child)) {
                alias = aliases[0];
                visible |= alias != 0;
            }
            count = ts_subtree_child_count(*child);
        }
        if (visible) {
            *node = (TSNode){{position.bytes, position.extent.row, position.extent.column, alias}, child, walk->tree};
            if (count == 0) return ZARNU_WALK_LEAF;
            push_level(walk, child, position, true);
            return ZARNU_WALK_ENTER;
        }
        if (count > 0 && ts_subtree_visible_child_count(*child) > 0) push_level(walk, child, position, false);
    }
    return ZARNU_WALK_DONE;
}

void zarnu_node_walk_skip_children(ZarnuNodeWalk *walk) {
    if (walk->levels.size == 0) return;
    Level *level = &walk->levels.contents[walk->levels.size - 1];
    level->child_index = level->child_count;
}

/* ts_language_public_symbol without the call into the runtime, asked once
 * per node. */
static inline TSSymbol public_symbol(const TSLanguage *language, TSSymbol symbol) {
    return symbol == ts_builtin_sym_error ? symbol : language->public_symbol_map[symbol];
}

void zarnu_node_facts(TSNode node, ZarnuNodeFacts *facts) {
    const Subtree subtree = *(const Subtree *)node.id;
    const TSLanguage *language = node.tree->language;
    const TSSymbol alias = (TSSymbol)node.context[3];
    const TSSymbol symbol = alias ? alias : ts_subtree_symbol(subtree);
    const TSSymbol visible_symbol = public_symbol(language, symbol);
    facts->symbol = visible_symbol;
    facts->named = alias ? ts_language_symbol_metadata(language, alias).named : ts_subtree_named(subtree);
    facts->missing = ts_subtree_missing(subtree);
    facts->error = visible_symbol == ts_builtin_sym_error;
    facts->child_count = ts_subtree_visible_child_count(subtree);
}

/* ts_node_child(node, 0) of a node with visible children, read off the
 * children arrays: the first child that is visible or aliased, going down
 * into a hidden child that holds visible ones where it comes first. */
static TSNode first_visible_child(TSNode node) {
    for (;;) {
        Level level = open_level(node.tree->language, (const Subtree *)node.id, node_start(node), false);
        bool descended = false;
        while (level.child_index < level.child_count && !descended) {
            Length start;
            TSSymbol alias;
            const Subtree *child = step_child(&level, &start, &alias);
            const TSNode found = {{start.bytes, start.extent.row, start.extent.column, alias}, child, node.tree};
            if (ts_subtree_visible(*child) || alias != 0) return found;
            if (ts_subtree_visible_child_count(*child) > 0) {
                node = found;
                descended = true;
            }
        }
        if (!descended) return (TSNode){{0, 0, 0, 0}, NULL, NULL};
    }
}

TSNode zarnu_node_child_by_field(TSNode node, TSFieldId field) {
    const TSNode none = {{0, 0, 0, 0}, NULL, NULL};
    if (field == 0) return none;
    /* One round per hidden node whose field the node inherits. */
    for (;;) {
        if (node.id == NULL) return none;
        const Subtree subtree = *(const Subtree *)node.id;
        if (ts_subtree_visible_child_count(subtree) == 0) return none;
        const TSLanguage *language = node.tree->language;
        const TSFieldMapEntry *entry, *end;
        ts_language_field_map(language, subtree.ptr->production_id, &entry, &end);
        while (entry != end && entry->field_id < field) entry++;
        if (entry == end || entry->field_id != field) return none;
        const bool last_entry = entry + 1 == end || entry[1].field_id != field;
        Level level = open_level(language, (const Subtree *)node.id, node_start(node), false);
        const Subtree *child = NULL;
        Length start;
        TSSymbol alias;
        while (child == NULL && level.child_index < level.child_count) {
            const uint32_t structural = level.structural_child_index;
            const Subtree *candidate = step_child(&level, &start, &alias);
            if (!ts_subtree_extra(*candidate) && structural >= entry->child_index) child = candidate;
        }
        if (child == NULL) return none;
        const TSNode found = {{start.bytes, start.extent.row, start.extent.column, alias}, child, node.tree};
        if (entry->inherited && last_entry) {
            node = found;
            continue;
        }
        if (!entry->inherited) {
            if (ts_subtree_visible(*child) || alias != 0) return found;
            /* A hidden child stands for its first visible node. */
            if (ts_subtree_visible_child_count(*child) > 0) return first_visible_child(found);
        }
        /* The field goes on in a later entry: the runtime searches on. */
        return ts_node_child_by_field_id(node, field);
    }
}
