// Java lexer. Token types are numbered in the order of the rules below and
// are shared with the parser: keep the order.
//
// Ranges are written as character sets, and neighbouring ranges as one set,
// so each becomes a single set transition in the ATN.
lexer grammar JavaLexer;

// Keywords. The contextual ones (record, var, yield, module, ...) are tokens
// of their own too; the parser accepts them where a name is expected.
ABSTRACT: 'abstract';
ASSERT: 'assert';
BOOLEAN: 'boolean';
BREAK: 'break';
BYTE: 'byte';
CASE: 'case';
CATCH: 'catch';
CHAR: 'char';
CLASS: 'class';
CONST: 'const';
CONTINUE: 'continue';
DEFAULT: 'default';
DO: 'do';
DOUBLE: 'double';
ELSE: 'else';
ENUM: 'enum';
EXPORTS: 'exports';
EXTENDS: 'extends';
FINAL: 'final';
FINALLY: 'finally';
FLOAT: 'float';
FOR: 'for';
GOTO: 'goto';
IF: 'if';
IMPLEMENTS: 'implements';
IMPORT: 'import';
INSTANCEOF: 'instanceof';
INT: 'int';
INTERFACE: 'interface';
LONG: 'long';
MODULE: 'module';
NATIVE: 'native';
NEW: 'new';
NON_SEALED: 'non-sealed';
OPEN: 'open';
OPENS: 'opens';
PACKAGE: 'package';
PERMITS: 'permits';
PRIVATE: 'private';
PROTECTED: 'protected';
PROVIDES: 'provides';
PUBLIC: 'public';
RECORD: 'record';
REQUIRES: 'requires';
RETURN: 'return';
SEALED: 'sealed';
SHORT: 'short';
STATIC: 'static';
STRICTFP: 'strictfp';
SUPER: 'super';
SWITCH: 'switch';
SYNCHRONIZED: 'synchronized';
THIS: 'this';
THROW: 'throw';
THROWS: 'throws';
TO: 'to';
TRANSIENT: 'transient';
TRANSITIVE: 'transitive';
TRY: 'try';
USES: 'uses';
VAR: 'var';
VOID: 'void';
VOLATILE: 'volatile';
WHEN: 'when';
WHILE: 'while';
WITH: 'with';
YIELD: 'yield';

// Literals

DECIMAL_LITERAL:   ('0' | [1-9] (Digits? | '_'+ Digits)) [lL]?;
HEX_LITERAL:       '0' [xX] [0-9a-fA-F] ([0-9a-fA-F_]* [0-9a-fA-F])? [lL]?;
OCT_LITERAL:       '0' '_'* [0-7] ([0-7_]* [0-7])? [lL]?;
BINARY_LITERAL:    '0' [bB] [01] ([01_]* [01])? [lL]?;

FLOAT_LITERAL:     (Digits '.' Digits? | '.' Digits) ExponentPart? [fFdD]?
             |     Digits (ExponentPart [fFdD]? | [fFdD])
             ;

HEX_FLOAT_LITERAL: '0' [xX] (HexDigits '.'? | HexDigits? '.' HexDigits) [pP] [+-]? Digits [fFdD]?;

BOOL_LITERAL:      'true'
            |      'false'
            ;

CHAR_LITERAL:      '\'' (~['\\\r\n] | EscapeSequence) '\'';

STRING_LITERAL:    '"' (~["\\\r\n] | EscapeSequence)* '"';

// A backslash takes the character after it, so an escaped quote (\") or
// line break never ends the block.
TEXT_BLOCK:        '"""' [ \t]* [\r\n] (~'\\' | '\\' .)*? '"""';

NULL_LITERAL:      'null';

// Separators

LPAREN:            '(';
RPAREN:            ')';
LBRACE:            '{';
RBRACE:            '}';
LBRACK:            '[';
RBRACK:            ']';
SEMI:              ';';
COMMA:             ',';
DOT:               '.';

// Operators. There is no token for << >> >>>: the parser takes them as runs
// of '<' or '>' so that nested type arguments close one '>' at a time.

ASSIGN:            '=';
GT:                '>';
LT:                '<';
BANG:              '!';
TILDE:             '~';
QUESTION:          '?';
COLON:             ':';
EQUAL:             '==';
LE:                '<=';
GE:                '>=';
NOTEQUAL:          '!=';
AND:               '&&';
OR:                '||';
INC:               '++';
DEC:               '--';
ADD:               '+';
SUB:               '-';
MUL:               '*';
DIV:               '/';
BITAND:            '&';
BITOR:             '|';
CARET:             '^';
MOD:               '%';

ADD_ASSIGN:        '+=';
SUB_ASSIGN:        '-=';
MUL_ASSIGN:        '*=';
DIV_ASSIGN:        '/=';
AND_ASSIGN:        '&=';
OR_ASSIGN:         '|=';
XOR_ASSIGN:        '^=';
MOD_ASSIGN:        '%=';
LSHIFT_ASSIGN:     '<<=';
RSHIFT_ASSIGN:     '>>=';
URSHIFT_ASSIGN:    '>>>=';

ARROW:             '->';
COLONCOLON:        '::';
AT:                '@';
ELLIPSIS:          '...';

// White space and comments stay in the token stream, on the hidden channel.

WS:                [ \t\r\n\u000C]+ -> channel(HIDDEN);
COMMENT:           '/*' .*? '*/'    -> channel(HIDDEN);
LINE_COMMENT:      '//' ~[\r\n]*    -> channel(HIDDEN);

// Identifiers: any code point above ASCII counts as a letter.

IDENTIFIER:        Letter LetterOrDigit*;

// Fragments

fragment ExponentPart
    : [eE] [+-]? Digits
    ;

fragment EscapeSequence
    : '\\' 'u005c'? [btnfrs"'\\]
    | '\\' 'u005c'? ([0-3]? [0-7])? [0-7]
    | '\\' 'u'+ HexDigit HexDigit HexDigit HexDigit
    ;

fragment HexDigits
    : HexDigit ((HexDigit | '_')* HexDigit)?
    ;

fragment HexDigit
    : [0-9a-fA-F]
    ;

fragment Digits
    : [0-9] ([0-9_]* [0-9])?
    ;

fragment LetterOrDigit
    : Letter
    | [0-9]
    ;

// The surrogate alternative never matches decoded input; it keeps the
// grammar usable over UTF-16 streams.
fragment Letter
    : [a-zA-Z$_]
    | ~[\u0000-\u007F\uD800-\uDBFF]
    | [\uD800-\uDBFF] [\uDC00-\uDFFF]
    ;
