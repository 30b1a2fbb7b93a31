#pragma once
// The segment tree of a parsed SQL file. Segments live in one arena and
// refer to one another by index, so that building, searching and dropping a
// tree never recurses. A segment has a kind (and possibly a second, class
// kind), its children in source order and its source byte range; its raw
// text is that range of the source. White space and newlines are not kept
// as segments: every pass passes over them, and the ranges carry the text.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace zarnu_sql {

#define ZARNU_SQL_SEGMENT_KINDS(X)                                                               \
    /* tokens */                                                                                 \
    X(Keyword, "keyword")                                                                        \
    X(NakedIdentifier, "naked_identifier")                                                       \
    X(QuotedIdentifier, "quoted_identifier")                                                     \
    X(NumericLiteral, "numeric_literal")                                                         \
    X(QuotedLiteral, "quoted_literal")                                                           \
    X(NullLiteral, "null_literal")                                                               \
    X(BooleanLiteral, "boolean_literal")                                                         \
    X(Parameter, "parameter")                                                                    \
    X(ComparisonOperator, "comparison_operator")                                                 \
    X(BinaryOperator, "binary_operator")                                                         \
    X(CastingOperator, "casting_operator")                                                       \
    X(Star, "star")                                                                              \
    X(Symbol, "symbol")                                                                          \
    X(Comma, "comma")                                                                            \
    X(Dot, "dot")                                                                                \
    X(StartBracket, "start_bracket")                                                             \
    X(EndBracket, "end_bracket")                                                                 \
    X(StartSquareBracket, "start_square_bracket")                                                \
    X(EndSquareBracket, "end_square_bracket")                                                    \
    X(StatementTerminator, "statement_terminator")                                               \
    X(BatchSeparator, "batch_separator")                                                         \
    X(FunctionNameIdentifier, "function_name_identifier")                                        \
    X(DataTypeIdentifier, "data_type_identifier")                                                \
    X(InlineComment, "inline_comment")                                                           \
    X(BlockComment, "block_comment")                                                             \
    X(Comment, "comment")                                                                        \
    X(Unlexable, "unlexable")                                                                    \
    X(MetaCommand, "meta_command")                                                               \
    X(CopyData, "copy_data")                                                                     \
    /* nodes */                                                                                  \
    X(File, "file")                                                                              \
    X(Statement, "statement")                                                                    \
    X(Unparsable, "unparsable")                                                                  \
    X(SelectStatement, "select_statement")                                                       \
    X(SetExpression, "set_expression")                                                           \
    X(SetOperator, "set_operator")                                                               \
    X(WithCompoundStatement, "with_compound_statement")                                          \
    X(CommonTableExpression, "common_table_expression")                                          \
    X(ValuesClause, "values_clause")                                                             \
    X(InsertStatement, "insert_statement")                                                       \
    X(UpdateStatement, "update_statement")                                                       \
    X(DeleteStatement, "delete_statement")                                                       \
    X(MergeStatement, "merge_statement")                                                         \
    X(MergeMatch, "merge_match")                                                                 \
    X(TruncateStatement, "truncate_table_statement")                                             \
    X(AlterTableStatement, "alter_table_statement")                                              \
    X(CreateTableStatement, "create_table_statement")                                            \
    X(CreateViewStatement, "create_view_statement")                                              \
    X(CreateMaterializedViewStatement, "create_materialized_view_statement")                     \
    X(CreateIndexStatement, "create_index_statement")                                            \
    X(CreateFunctionStatement, "create_function_statement")                                      \
    X(CreateProcedureStatement, "create_procedure_statement")                                    \
    X(CreateTriggerStatement, "create_trigger_statement")                                        \
    X(CreateSchemaStatement, "create_schema_statement")                                          \
    X(CreateDatabaseStatement, "create_database_statement")                                      \
    X(CreateStatement, "create_statement")                                                       \
    X(DropTableStatement, "drop_table_statement")                                                \
    X(DropViewStatement, "drop_view_statement")                                                  \
    X(DropIndexStatement, "drop_index_statement")                                                \
    X(DropFunctionStatement, "drop_function_statement")                                          \
    X(DropSchemaStatement, "drop_schema_statement")                                              \
    X(DropStatement, "drop_statement")                                                           \
    X(AccessStatement, "access_statement")                                                       \
    X(TransactionStatement, "transaction_statement")                                             \
    X(ExplainStatement, "explain_statement")                                                     \
    X(ExplainedStatement, "explained_statement")                                                 \
    X(HeldStatement, "held_statement")                                                           \
    X(SetStatement, "set_statement")                                                             \
    X(UseStatement, "use_statement")                                                             \
    X(OtherStatement, "other_statement")                                                         \
    X(WriteStatement, "write_statement")                                                         \
    X(ProceduralBody, "procedural_body")                                                         \
    X(SelectClause, "select_clause")                                                             \
    X(SelectClauseModifier, "select_clause_modifier")                                            \
    X(SelectClauseElement, "select_clause_element")                                              \
    X(IntoClause, "into_clause")                                                                 \
    X(FromClause, "from_clause")                                                                 \
    X(FromExpression, "from_expression")                                                         \
    X(FromExpressionElement, "from_expression_element")                                          \
    X(TableExpression, "table_expression")                                                       \
    X(JoinClause, "join_clause")                                                                 \
    X(JoinOnCondition, "join_on_condition")                                                      \
    X(WhereClause, "where_clause")                                                               \
    X(GroupByClause, "groupby_clause")                                                           \
    X(CubeRollupClause, "cube_rollup_clause")                                                    \
    X(GroupingSetsClause, "grouping_sets_clause")                                                \
    X(HavingClause, "having_clause")                                                             \
    X(QualifyClause, "qualify_clause")                                                           \
    X(OrderByClause, "orderby_clause")                                                           \
    X(LimitClause, "limit_clause")                                                               \
    X(NamedWindow, "named_window")                                                               \
    X(OverClause, "over_clause")                                                                 \
    X(WindowDefinition, "window_definition")                                                     \
    X(PartitionByClause, "partitionby_clause")                                                   \
    X(FrameClause, "frame_clause")                                                               \
    X(SetClauseList, "set_clause_list")                                                          \
    X(SetClause, "set_clause")                                                                   \
    X(ColumnDefinition, "column_definition")                                                     \
    X(TableConstraint, "table_constraint")                                                       \
    X(ReferencesClause, "references_clause")                                                     \
    X(LikeClause, "like_clause")                                                                 \
    X(DataType, "data_type")                                                                     \
    X(ReturningClause, "returning_clause")                                                       \
    X(Expression, "expression")                                                                  \
    X(Bracketed, "bracketed")                                                                    \
    X(ArrayAccessor, "array_accessor")                                                           \
    X(CaseExpression, "case_expression")                                                         \
    X(WhenClause, "when_clause")                                                                 \
    X(ElseClause, "else_clause")                                                                 \
    X(Function, "function")                                                                      \
    X(FunctionName, "function_name")                                                             \
    X(CastExpression, "cast_expression")                                                         \
    X(WildcardExpression, "wildcard_expression")                                                 \
    X(WildcardIdentifier, "wildcard_identifier")                                                 \
    X(AliasExpression, "alias_expression")                                                       \
    X(ColumnReference, "column_reference")                                                       \
    X(TableReference, "table_reference")                                                         \
    X(ObjectReference, "object_reference")                                                       \
    X(DatabaseReference, "database_reference")

enum class SegmentKind : std::uint8_t {
#define ZARNU_SQL_KIND_ENUM(id, name) id,
    ZARNU_SQL_SEGMENT_KINDS(ZARNU_SQL_KIND_ENUM)
#undef ZARNU_SQL_KIND_ENUM
    None,
};

std::string_view kind_name(SegmentKind kind) noexcept;
// Comments: the three comment kinds.
inline bool is_comment(SegmentKind kind) noexcept {
    return kind == SegmentKind::InlineComment || kind == SegmentKind::BlockComment || kind == SegmentKind::Comment;
}
// Kinds that carry no SQL: the comments (white space is not kept), client
// commands such as psql's \set lines, and the data rows of COPY … FROM stdin.
inline bool is_non_code(SegmentKind kind) noexcept {
    return is_comment(kind) || kind == SegmentKind::MetaCommand || kind == SegmentKind::CopyData;
}

using SegmentId = std::uint32_t;

struct Segment {
    SegmentKind kind = SegmentKind::None;
    SegmentKind class_kind = SegmentKind::None;  // a second kind, for searches
    bool token = false;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t child_begin = 0;  // into SegmentTree::child_ids
    std::uint32_t child_count = 0;

    bool is(SegmentKind k) const noexcept { return kind == k || class_kind == k; }
};

class SegmentTree {
public:
    explicit SegmentTree(std::string_view text) : text_(text) {}

    std::string_view text() const noexcept { return text_; }
    const Segment& operator[](SegmentId id) const noexcept { return segments_[id]; }
    SegmentId root() const noexcept { return root_; }
    std::size_t size() const noexcept { return segments_.size(); }

    std::span<const SegmentId> children(SegmentId id) const noexcept {
        const Segment& s = segments_[id];
        return {child_ids_.data() + s.child_begin, s.child_count};
    }
    std::string_view raw(SegmentId id) const noexcept {
        const Segment& s = segments_[id];
        return text_.substr(s.start, s.end - s.start);
    }

    // Building: a token; a node over the given children (a range of
    // `pending`), which it takes in order; its range is theirs, or the empty
    // range at `at` when it has none.
    SegmentId add_token(SegmentKind kind, std::uint32_t start, std::uint32_t end);
    SegmentId add_node(SegmentKind kind, std::span<const SegmentId> children, std::uint32_t at);
    void set_class(SegmentId id, SegmentKind kind) noexcept { segments_[id].class_kind = kind; }
    void set_kind(SegmentId id, SegmentKind kind) noexcept { segments_[id].kind = kind; }
    void set_root(SegmentId id) noexcept { root_ = id; }
    void set_range(SegmentId id, std::uint32_t start, std::uint32_t end) noexcept {
        segments_[id].start = start;
        segments_[id].end = end;
    }
    void reserve(std::size_t segments) {
        segments_.reserve(segments);
        child_ids_.reserve(segments);
    }

private:
    std::string_view text_;
    std::vector<Segment> segments_;
    std::vector<SegmentId> child_ids_;
    SegmentId root_ = 0;
};

struct SearchOptions {
    bool include_self = true;
    bool descend_into_matches = true;
    std::initializer_list<SegmentKind> stop = {};
};

// Every segment under `start` that carries one of `kinds`, in pre-order. A
// child whose own kind is a stop kind is not entered.
std::vector<SegmentId> search(const SegmentTree& tree, SegmentId start, std::initializer_list<SegmentKind> kinds,
                              const SearchOptions& options = {});
// Whether the search would find anything (stops at the first match).
bool contains(const SegmentTree& tree, SegmentId start, std::initializer_list<SegmentKind> kinds,
              const SearchOptions& options = {});

}  // namespace zarnu_sql
