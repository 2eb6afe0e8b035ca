/*
 * Turns the token list into a ScriptModule by recursive descent. Parse reads one statement at a
 * time and hands each resource to the method for its type, which in turn uses the small readers
 * for numbers, styles, texts and punctuation. They all share one position in the list, m_pos,
 * which moves only forward. The first error is reported through the Diagnostics and the false it
 * returns is passed straight up, so nothing is read after it. A resource joins the module only
 * once it has been read to its end, and CrossCheck compares the resources with each other last.
 */
#include "Parser.h"

#include "Expression.h"
#include "IconFile.h"
#include "ResourceFormat.h"
#include "Symbols.h"
#include "WindowStyles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Words with a meaning of their own in a script; met where a value belongs, they say that
// something before them is missing rather than that a name is undefined.
const char* const kKeywords[] = {
    "BEGIN",       "END",      "LANGUAGE",    "STRINGTABLE",   "DIALOG",         "DIALOGEX",      "ICON",
    "VERSIONINFO", "STYLE",    "EXSTYLE",     "CAPTION",       "FONT",           "CONTROL",       "LTEXT",
    "CTEXT",       "RTEXT",    "PUSHBUTTON",  "DEFPUSHBUTTON", "EDITTEXT",       "GROUPBOX",      "LISTBOX",
    "BLOCK",       "VALUE",    "NOT",         "FILEVERSION",   "PRODUCTVERSION", "FILEFLAGSMASK", "FILEFLAGS",
    "FILEOS",      "FILETYPE", "FILESUBTYPE",
};

// These words are accepted between a resource's type and its contents and have no effect on the
// result.
const char* const kMemoryOptions[] = {"DISCARDABLE", "MOVEABLE",   "FIXED",  "PURE",     "IMPURE",
                                      "PRELOAD",     "LOADONCALL", "SHARED", "NONSHARED"};

// Known resource types that are refused. Listing them lets Parse say "not supported" instead of
// reporting an unexpected word.
const char* const kUnsupportedResources[] = {"MENU",         "MENUEX",     "ACCELERATORS", "BITMAP",  "CURSOR",
                                             "RCDATA",       "DLGINIT",    "TOOLBAR",      "HTML",    "FONT",
                                             "MESSAGETABLE", "DLGINCLUDE", "TEXTINCLUDE",  "MANIFEST"};

// Control statements that are refused by name, so the message differs from the one for a
// misspelled keyword.
const char* const kUnsupportedControls[] = {"CHECKBOX",   "AUTOCHECKBOX", "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3",
                                            "AUTO3STATE", "COMBOBOX",     "SCROLLBAR",   "PUSHBOX"};

// Matches identifiers only, so a quoted "MENU" is not taken for the keyword. The comparison is
// exact, including upper and lower case, and the array's length is deduced from the argument.
template <std::size_t N> bool OneOf(const Token& token, const char* const (&words)[N])
{
    return token.kind == TokenKind::Identifier &&
           std::any_of(std::begin(words), std::end(words), [&](const char* w) { return token.text == w; });
}

// Formats a place for use inside a message; a location without a file gives "?" in place of the
// name.
std::string Where(const Location& where)
{
    return (where.file ? *where.file : std::string("?")) + ":" + std::to_string(where.line);
}

// Reports the first resource whose id an earlier one of its kind already has.
template <typename Resource>
bool IdsAreUnique(Diagnostics& diag, const std::vector<Resource>& resources, const std::string& kind)
{
    // Comparing each entry with those before it puts the error at the later definition and names
    // the first: for ids 5, 7, 5 it stops at the third entry and refers to the first.
    for (std::size_t i = 0; i < resources.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (resources[j].id == resources[i].id)
                return diag.Error(resources[i].where, kind + " " + std::to_string(resources[i].id) +
                                                          " is defined twice (first at " + Where(resources[j].where) +
                                                          ")");
    return true;
}

// The class names the platform layer's dialogs can create, as they are spelled there.
bool CanonicalWindowClass(const std::string& name, std::string& canonical)
{
    // Upper and lower case are treated alike, so "button" and "BUTTON" both give the spelling of
    // the constant, which the later comparison with kStaticClass relies on. The casts are needed
    // because std::tolower is undefined for negative char values.
    for (const char* known : {kButtonClass, kEditClass, kStaticClass, kProgressClass, kListBoxClass}) {
        if (name.size() == std::strlen(known) && std::equal(name.begin(), name.end(), known, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            canonical = known;
            return true;
        }
    }
    return false;
}

// What a control keyword stands for: the window class, the styles it has before the script adds or
// removes some, and whether a text comes before the control id. For ICON that text is the number
// of an icon resource. CONTROL is not in the table because it spells out its class and styles
// itself.
struct ControlKind {
    const char* keyword;
    const char* windowClass;
    std::uint32_t defaultStyle;
    bool hasText;
};

const ControlKind kControlKinds[] = {
    {"LTEXT", kStaticClass, SS_LEFT | WS_GROUP, true},
    {"CTEXT", kStaticClass, SS_CENTER | WS_GROUP, true},
    {"RTEXT", kStaticClass, SS_RIGHT | WS_GROUP, true},
    {"PUSHBUTTON", kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"GROUPBOX", kButtonClass, BS_GROUPBOX, true},
    {"EDITTEXT", kEditClass, ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", kListBoxClass, LBS_NOTIFY | WS_BORDER, false},
    {"ICON", kStaticClass, SS_ICON, true},
};

} // namespace

Parser::Parser(const std::vector<Token>& tokens, Diagnostics& diag, std::vector<std::string> searchDirs)
    : m_tokens(tokens), m_diag(diag), m_searchDirs(std::move(searchDirs))
{}

// Looking past the end gives the last token. Since that is EndOfFile in a complete list, callers
// can look several tokens ahead without checking the length. The list must not be empty, or size()
// - 1 would wrap around.
const Token& Parser::Peek(std::size_t ahead) const
{
    return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
}

// Returns the current token and steps on, but stays on the last one, so EndOfFile can be taken
// again and again. A loop that takes tokens until a closing word must therefore test for EndOfFile
// itself, or it would never end.
const Token& Parser::Take()
{
    const Token& token = Peek();
    if (m_pos + 1 < m_tokens.size())
        ++m_pos;
    return token;
}

// The leading :: picks the free function; the plain name would find this member, which takes no
// arguments.
Location Parser::MissingAt() const
{
    return ::MissingAt(m_tokens, m_pos);
}

// Takes the punctuator if it is next. Otherwise it consumes nothing and reports the error; the
// what text completes the message, as in "expected ',' after the dialog's x but found ...".
bool Parser::Expect(const char* punct, const std::string& what)
{
    if (!Peek().IsPunct(punct))
        return m_diag.Error(MissingAt(),
                            "expected '" + std::string(punct) + "' " + what + " but found " + Describe(Peek()));
    Take();
    return true;
}

bool Parser::TakeBegin(const std::string& what)
{
    if (Peek().IsWord("BEGIN") || Peek().IsPunct("{")) {
        Take();
        return true;
    }
    return m_diag.Error(MissingAt(), "expected BEGIN " + what + " but found " + Describe(Peek()));
}

// Only looks, so the caller still has to take the closing token. BEGIN and {, and END and }, are
// interchangeable, and a block opened with one form may be closed with the other.
bool Parser::AtEnd() const
{
    return Peek().IsWord("END") || Peek().IsPunct("}");
}

// Reports at the start of the resource, because the end of the file would not show which one was
// left open.
bool Parser::EndOfFileInside(const std::string& what, const Location& start)
{
    return m_diag.Error(start, what + " is not closed: the file ends before its END");
}

void Parser::SkipMemoryOptions()
{
    while (OneOf(Peek(), kMemoryOptions))
        Take();
}

// Makes the callback that gives names in an expression their values. The two message parts are
// captured by copy because the callback outlives this call. Built-in symbols are tried before the
// keywords, so a word that is both counts as a value. In "10, 20, END" the END stands where a
// number belongs: the error then says what was expected, not that END is undefined.
IdentifierResolver Parser::BuiltInNames(const std::string& expected, const std::string& unknown)
{
    return [this, expected, unknown](const Token& name, std::int64_t& v) {
        if (LookUpBuiltInSymbol(name.text, v))
            return true;
        if (OneOf(name, kKeywords))
            return m_diag.Error(::MissingAt(m_tokens, m_pos - 1),
                                "expected " + expected + " but found '" + name.text + "'");
        return m_diag.Error(name.where, "'" + name.text + "' " + unknown);
    };
}

// Reads and drops the optional help id. True means there is no error, not that an id was found. In
// a plain DIALOG the comma is left in place, so the caller's next step reports it.
bool Parser::SkipHelpId(bool extended)
{
    if (!extended || !Peek().IsPunct(","))
        return true;
    Take();
    std::int64_t helpId = 0;
    return Value(helpId);
}

// Evaluates a constant expression at the current position and moves past it. The result has 64
// bits and no range check; IntValue and Word32 add one.
bool Parser::Value(std::int64_t& value)
{
    ExpressionParser parser(m_tokens, m_pos, m_diag,
                            BuiltInNames("a value", "is not defined (is its header included?)"));
    return parser.Parse(value);
}

// Reads an expression and requires min <= value <= max, both ends included. The location is saved
// first, so a range error points to where the expression starts and not to the token after it. On
// failure out keeps its old value. The bounds must fit in an int for the cast to keep the value.
bool Parser::IntValue(const std::string& what, std::int64_t min, std::int64_t max, int& out)
{
    const Location where = Peek().where;
    std::int64_t value = 0;
    if (!Value(value))
        return false;
    if (value < min || value > max)
        return m_diag.Error(where, what + " " + std::to_string(value) + " is outside " + std::to_string(min) + ".." +
                                       std::to_string(max));
    out = static_cast<int>(value);
    return true;
}

// Accepts both the signed and the unsigned spelling of a 32-bit word, from -2147483648 to
// 4294967295. A negative value keeps its bit pattern: -1 becomes 0xFFFFFFFF.
bool Parser::Word32(const std::string& what, std::uint32_t& out)
{
    std::uint32_t value = 0;
    const Location where = Peek().where;
    std::int64_t v = 0;
    if (!Value(v))
        return false;
    if (v < INT32_MIN || v > UINT32_MAX)
        return m_diag.Error(where, what + " does not fit in 32 bits");
    value = static_cast<std::uint32_t>(v);
    out = value;
    return true;
}

// A list of styles joined by '|', each ORed in or, after NOT, taken out.
bool Parser::StyleList(std::uint32_t& style)
{
    // Works from left to right on the style passed in, so callers put the defaults there first.
    // ParseWithoutOr leaves each '|' to this loop, which keeps a NOT to its own operand: starting
    // from 0x50, "NOT 0x10 | 0x01" gives 0x40 and then 0x41.
    for (;;) {
        const bool remove = Peek().IsWord("NOT");
        if (remove)
            Take();
        const Location where = Peek().where;
        ExpressionParser parser(m_tokens, m_pos, m_diag, BuiltInNames("a style", "is not a style this compiler knows"));
        std::int64_t bits = 0;
        if (!parser.ParseWithoutOr(bits))
            return false;
        if (bits < INT32_MIN || bits > UINT32_MAX)
            return m_diag.Error(where, "style does not fit in 32 bits");
        if (remove)
            style &= ~static_cast<std::uint32_t>(bits);
        else
            style |= static_cast<std::uint32_t>(bits);
        if (!Peek().IsPunct("|"))
            return true;
        Take();
    }
}

// Takes one string token; a number or a name in its place is an error and is not consumed.
bool Parser::Text(const std::string& what, std::string& out)
{
    if (Peek().kind != TokenKind::String)
        return m_diag.Error(MissingAt(), "expected " + what + " in quotes but found " + Describe(Peek()));
    out = Take().text;
    return true;
}

// Reads the two numbers after LANGUAGE, which the caller has already taken. The limits are those
// of a Windows language id, 10 bits for the language and 6 for the sublanguage. Both values are
// dropped after the check.
bool Parser::Language()
{
    int primary = 0;
    int sub = 0;
    return IntValue("language", 0, 0x3FF, primary) && Expect(",", "between language and sublanguage") &&
           IntValue("sublanguage", 0, 0x3F, sub);
}

bool Parser::IsResourceOption(const Token& option)
{
    return option.IsWord("LANGUAGE") || option.IsWord("CHARACTERISTICS") || option.IsWord("VERSION");
}

// Reads what follows an option that IsResourceOption accepted: a pair of numbers for LANGUAGE, a
// single value for the other two. Nothing of it is kept.
bool Parser::ResourceOption(const Token& option)
{
    if (option.IsWord("LANGUAGE"))
        return Language();
    std::int64_t ignored = 0;
    return Value(ignored);
}

bool Parser::Parse(ScriptModule& module)
{
    while (Peek().kind != TokenKind::EndOfFile) {
        if (Peek().IsPunct("#pragma")) {
            if (!CodePage())
                return false;
            continue;
        }
        if (Peek().IsWord("LANGUAGE")) {
            Take();
            if (!Language())
                return false;
            continue;
        }
        if (Peek().IsWord("STRINGTABLE")) {
            Take();
            if (!StringTable(module))
                return false;
            continue;
        }
        const Token& start = Peek();
        // Resources may not be named by a string here; the message suggests a numeric #define
        // instead.
        if (start.kind == TokenKind::String)
            return m_diag.Error(start.where, "resources are named by number: give " + Describe(start) +
                                                 " a #define in the resource header");
        // Tested before IntValue, whose error would ask for a value. A stray END after a closed
        // dialog is thus called unexpected.
        if (start.kind == TokenKind::Identifier && OneOf(start, kKeywords))
            return m_diag.Error(start.where, "unexpected '" + start.text + "' outside a resource");
        int id = 0;
        if (!IntValue("resource id", 1, 65535, id))
            return false;
        // This token is passed on to the resource's method, which uses its location for the
        // resource and for later errors.
        const Token& keyword = Take();
        if (keyword.IsWord("DIALOG") || keyword.IsWord("DIALOGEX")) {
            if (!Dialog(id, keyword, module))
                return false;
        } else if (keyword.IsWord("ICON")) {
            if (!Icon(id, keyword, module))
                return false;
        } else if (keyword.IsWord("VERSIONINFO")) {
            if (!VersionInfo(keyword, module))
                return false;
        } else if (OneOf(keyword, kUnsupportedResources)) {
            return m_diag.Error(keyword.where, "resources of type " + keyword.text + " are not supported");
        } else {
            return m_diag.Error(keyword.where, "expected a resource type (DIALOGEX, DIALOG, ICON, VERSIONINFO) "
                                               "after resource id " +
                                                   std::to_string(id) + " but found " + Describe(keyword));
        }
    }
    // Has to wait for the end of the script, since an icon may be defined after the dialog that
    // shows it.
    return CrossCheck(module);
}

// "#pragma code_page(65001)": the lexer passes other pragmas over.
bool Parser::CodePage()
{
    const Token& pragma = Take();
    Take(); // code_page
    const Token& number = Peek(1);
    if (!Peek().IsPunct("(") || number.kind != TokenKind::Number || !Peek(2).IsPunct(")") ||
        Peek(3).kind != TokenKind::EndOfLine)
        return m_diag.Error(pragma.where, "expected '#pragma code_page(65001)'");
    if (number.value != 65001)
        return m_diag.Error(number.where, "code page " + number.text + " is not supported: scripts are UTF-8 (65001)");
    // Steps over those four tokens, so Parse goes on with the first token of the next line.
    m_pos += 4;
    return true;
}

// Reads position and size, then options in any order up to BEGIN, then the controls up to END.
bool Parser::Dialog(int id, const Token& keyword, ScriptModule& module)
{
    ScriptDialog dialog;
    dialog.id = id;
    dialog.where = keyword.where;
    // Must be set before the size is read, because SkipHelpId allows the extra field only in a
    // DIALOGEX. Control asks for it again for each control.
    dialog.extended = keyword.text == "DIALOGEX";
    SkipMemoryOptions();
    if (!IntValue("x", -32768, 32767, dialog.x) || !Expect(",", "after the dialog's x") ||
        !IntValue("y", -32768, 32767, dialog.y) || !Expect(",", "after the dialog's y") ||
        !IntValue("width", 0, 32767, dialog.cx) || !Expect(",", "after the dialog's width") ||
        !IntValue("height", 0, 32767, dialog.cy) || !SkipHelpId(dialog.extended))
        return false;

    dialog.style = WS_POPUP | WS_BORDER | WS_SYSMENU; // what a dialog without STYLE gets
    bool hasCaption = false;
    bool hasFont = false;
    while (!Peek().IsWord("BEGIN") && !Peek().IsPunct("{")) {
        const Token& option = Take();
        if (option.IsWord("STYLE")) {
            // STYLE replaces the default styles instead of adding to them, and a second STYLE
            // replaces the first.
            dialog.style = 0;
            if (!StyleList(dialog.style))
                return false;
        } else if (option.IsWord("EXSTYLE")) {
            std::uint32_t exStyle = 0;
            if (!StyleList(exStyle))
                return false;
        } else if (option.IsWord("CAPTION")) {
            if (!Text("the caption", dialog.caption))
                return false;
            hasCaption = true;
        } else if (option.IsWord("FONT")) {
            // Only the size reaches the program: the layer draws every dialog in the
            // toolkit's font, and likewise ignores a DIALOGEX font's weight, italic and
            // character set.
            std::string fontName;
            if (!IntValue("font size", 1, 255, dialog.fontPointSize) || !Expect(",", "after the font size") ||
                !Text("the font name", fontName))
                return false;
            // The extra fields may stop early: with FONT 8, "Name", 400 the loop runs once and
            // ends because no comma follows. In a plain DIALOG it does not run at all, and a comma
            // there is reported as an unexpected option.
            for (int extra = 0; dialog.extended && extra < 3 && Peek().IsPunct(","); ++extra) {
                Take();
                std::int64_t ignored = 0;
                if (!Value(ignored))
                    return false;
            }
            hasFont = true;
        } else if (IsResourceOption(option)) {
            if (!ResourceOption(option))
                return false;
        } else if (option.IsWord("MENU") || option.IsWord("CLASS")) {
            return m_diag.Error(option.where, "dialogs with a " + option.text + " are not supported");
        } else if (option.kind == TokenKind::EndOfFile) {
            return EndOfFileInside("dialog " + std::to_string(id), keyword.where);
        } else {
            return m_diag.Error(option.where, "expected BEGIN or a dialog option (STYLE, EXSTYLE, CAPTION, "
                                              "FONT, LANGUAGE) but found " +
                                                  Describe(option));
        }
    }
    Take(); // BEGIN
    // These two flags are added after the last option because STYLE clears the style. With CAPTION
    // written before STYLE, a flag set on the spot would be lost.
    if (hasCaption)
        dialog.style |= WS_CAPTION;
    if (hasFont)
        dialog.style |= DS_SETFONT;

    while (!AtEnd()) {
        // Without this test the end of the file would be reported as an unknown control and not as
        // a dialog left open.
        if (Peek().kind == TokenKind::EndOfFile)
            return EndOfFileInside("dialog " + std::to_string(id), keyword.where);
        if (!Control(dialog))
            return false;
    }
    Take(); // END
    module.dialogs.push_back(std::move(dialog));
    return true;
}

// Reads one control. The keyword forms are: keyword, text, id, x, y, width, height, then
// optionally style, extended style and, in a DIALOGEX, help id. CONTROL has class and style
// between the id and x instead, so only the extended style and the help id may follow its size.
// EDITTEXT and LISTBOX have no text.
bool Parser::Control(ScriptDialog& dialog)
{
    const Token& keyword = Take();
    ScriptControl control;
    control.where = keyword.where;
    const bool generic = keyword.IsWord("CONTROL");
    const ControlKind* kind = nullptr;
    for (const ControlKind& candidate : kControlKinds)
        if (keyword.IsWord(candidate.keyword))
            kind = &candidate;
    if (!generic && !kind) {
        if (OneOf(keyword, kUnsupportedControls))
            return m_diag.Error(keyword.where, keyword.text + " controls are not supported by the program's dialogs");
        return m_diag.Error(keyword.where, "expected a control (LTEXT, PUSHBUTTON, EDITTEXT, CONTROL...) or END "
                                           "but found " +
                                               Describe(keyword));
    }
    // True for the ICON keyword only. A CONTROL that shows an icon is recognized further down, by
    // its class and style.
    const bool isIcon = keyword.IsWord("ICON");
    const std::string name = keyword.text;

    // The text: a string, or for icons the number of the icon resource.
    if (generic || (kind && kind->hasText)) {
        // A string is the text of a CONTROL or of a keyword control but an error for ICON. A
        // number is required for ICON, allowed for CONTROL and refused for the others.
        if (Peek().kind == TokenKind::String) {
            if (isIcon)
                return m_diag.Error(Peek().where, "icons are named by number: give " + Describe(Peek()) +
                                                      " a #define in the resource header");
            control.text = Take().text;
        } else if (!isIcon && !generic) {
            return m_diag.Error(MissingAt(),
                                "expected the " + name + "'s text in quotes but found " + Describe(Peek()));
        } else {
            std::int64_t number = 0;
            const Location where = Peek().where;
            // Lets through only tokens that can start a value here. For others the message says
            // that the text is wanted, where the expression parser would speak of a value.
            if (Peek().kind != TokenKind::Number && Peek().kind != TokenKind::Identifier && !Peek().IsPunct("(") &&
                !Peek().IsPunct("-"))
                return m_diag.Error(MissingAt(), "expected the " + name + "'s text but found " + Describe(Peek()));
            if (!Value(number))
                return false;
            if (number < 1 || number > 65535)
                return m_diag.Error(where, "resource number " + std::to_string(number) + " is outside 1..65535");
            // Kept both as text and as an icon number, because in a CONTROL the class and style
            // that settle its meaning have not been read yet.
            control.text = std::to_string(number);
            control.iconId = static_cast<int>(number);
        }
        if (!Expect(",", "after the " + name + "'s text"))
            return false;
    }
    // Catches a line such as EDITTEXT "abc", 5 and explains the order of the fields before
    // IntValue can fail on the string.
    if (kind && !kind->hasText && Peek().kind == TokenKind::String)
        return m_diag.Error(Peek().where, name + " takes no text: its control id comes first");
    if (!IntValue("control id", -1, 65535, control.id))
        return false;
    // 65535 is -1 in 16 bits. Storing both as -1 lets CrossCheck treat them alike, as an id that
    // may appear more than once.
    if (control.id == 0xFFFF)
        control.id = -1;

    // Set before any style is read, so that a script can take a default out again with NOT
    // WS_VISIBLE.
    control.style = WS_CHILD | WS_VISIBLE;
    if (generic) {
        if (!Expect(",", "after the control id"))
            return false;
        // The class may be quoted or a bare word; CanonicalWindowClass accepts the same names for
        // both.
        const Token& cls = Take();
        if ((cls.kind != TokenKind::String && cls.kind != TokenKind::Identifier) ||
            !CanonicalWindowClass(cls.text, control.windowClass))
            return m_diag.Error(cls.where, "window class " + Describe(cls) +
                                               " is not one the program's dialogs can create (BUTTON, EDIT, "
                                               "STATIC, LISTBOX, msctls_progress32)");
        if (!Expect(",", "after the window class") || !StyleList(control.style))
            return false;
        // SS_TYPEMASK cuts the static control's kind out of the style, since bits such as
        // WS_VISIBLE would spoil a plain comparison. For a static of another kind the number is
        // only text, and CrossCheck must not look for an icon with it.
        if (control.windowClass == kStaticClass && (control.style & SS_TYPEMASK) != SS_ICON)
            control.iconId = 0;
    } else {
        control.windowClass = kind->windowClass;
        control.style |= kind->defaultStyle;
        if (!isIcon)
            control.iconId = 0;
    }
    if (!Expect(",", "before the control's x") || !IntValue("x", -32768, 32767, control.x) ||
        !Expect(",", "after the control's x") || !IntValue("y", -32768, 32767, control.y))
        return false;
    // An icon control may leave its size to the icon.
    const bool sizeOptional = isIcon && !Peek().IsPunct(",");
    // An ICON that ends after y keeps width and height 0, and none of the optional fields can
    // follow. Once there is a comma, both width and height are required.
    if (!sizeOptional) {
        if (!Expect(",", "after the control's y") || !IntValue("width", 0, 32767, control.cx) ||
            !Expect(",", "after the control's width") || !IntValue("height", 0, 32767, control.cy))
            return false;
    }
    // A CONTROL gave its style before the position, so the next field after its size is already
    // the extended style, read below.
    if (!generic && !sizeOptional && Peek().IsPunct(",")) {
        Take();
        if (!StyleList(control.style))
            return false;
    }
    // The extended style is checked and dropped. The help id is looked for only after it, so it
    // cannot be given without one.
    if (!sizeOptional && Peek().IsPunct(",")) {
        Take();
        std::uint32_t exStyle = 0;
        if (!StyleList(exStyle) || !SkipHelpId(dialog.extended))
            return false;
    }
    dialog.controls.push_back(std::move(control));
    return true;
}

bool Parser::StringTable(ScriptModule& module)
{
    // Parse has just taken the word STRINGTABLE, so the token before the current position is its
    // start.
    const Location start = m_tokens[m_pos - 1].where;
    SkipMemoryOptions();
    while (!Peek().IsWord("BEGIN") && !Peek().IsPunct("{")) {
        const Token& option = Take();
        if (IsResourceOption(option)) {
            if (!ResourceOption(option))
                return false;
        } else if (option.kind == TokenKind::EndOfFile) {
            return EndOfFileInside("this STRINGTABLE", start);
        } else {
            return m_diag.Error(option.where, "expected BEGIN after STRINGTABLE but found " + Describe(option));
        }
    }
    Take();
    while (!AtEnd()) {
        if (Peek().kind == TokenKind::EndOfFile)
            return EndOfFileInside("this STRINGTABLE", start);
        ScriptString entry;
        entry.where = Peek().where;
        // Unlike resource ids, string ids may be 0.
        if (!IntValue("string id", 0, 65535, entry.id))
            return false;
        // The comma is optional: 5, "text" and 5 "text" mean the same.
        if (Peek().IsPunct(","))
            Take();
        if (!Text("the text of string " + std::to_string(entry.id), entry.text))
            return false;
        module.strings.push_back(std::move(entry));
    }
    Take();
    return true;
}

// Finds and reads the icon file during parsing, so the module holds its bytes and the later steps
// do not need the file.
bool Parser::Icon(int id, const Token& keyword, ScriptModule& module)
{
    ScriptIcon icon;
    icon.id = id;
    icon.where = keyword.where;
    SkipMemoryOptions();
    const Location nameAt = Peek().where;
    if (!Text("the icon's file name", icon.fileName))
        return false;

    std::string portable = icon.fileName;
    // Backslashes become slashes so that paths written for Windows work on other systems too. The
    // name in the module and in the messages stays as the script has it.
    std::replace(portable.begin(), portable.end(), '\\', '/');
    std::vector<fs::path> candidates;
    if (fs::path(portable).is_absolute()) {
        candidates.emplace_back(portable);
    } else {
        // The folder of the file that names the icon comes first, then the search directories in
        // their order; the first file that can be read wins. For "res/app.ico" named in
        // src/app.rc, src/res/app.ico is tried first.
        candidates.push_back(fs::path(*nameAt.file).parent_path() / portable);
        for (const std::string& dir : m_searchDirs)
            candidates.push_back(fs::path(dir) / portable);
    }
    std::string contents;
    std::string found;
    for (const fs::path& candidate : candidates) {
        if (ReadWholeFile(candidate.string(), contents)) {
            found = candidate.lexically_normal().string();
            break;
        }
    }
    if (found.empty())
        return m_diag.Error(nameAt, "cannot read icon file '" + icon.fileName + "'");
    // Main adds these paths to the dependency list, so that a changed icon leads to a new build.
    m_filesRead.push_back(found);
    icon.bytes.assign(contents.begin(), contents.end());
    // An empty result means the file is usable; otherwise the text completes the error message.
    const std::string problem = CheckIconFile(icon.bytes);
    if (!problem.empty())
        return m_diag.Error(nameAt, "icon file '" + icon.fileName + "' " + problem);
    module.icons.push_back(std::move(icon));
    return true;
}

bool Parser::VersionInfo(const Token& keyword, ScriptModule& module)
{
    // Refused on sight, before the second record is read, because the module has room for one.
    if (module.versionInfo)
        return m_diag.Error(keyword.where,
                            "a second VERSIONINFO (the first is at " + Where(module.versionInfo->where) + ")");
    ScriptVersionInfo info;
    info.where = keyword.where;
    // Remembered in a member because TakeVersionKeyword, called from deep inside the blocks, needs
    // it when the file ends too early.
    m_versionStart = keyword.where;
    // The fixed fields are checked; the record itself stays in the script (see Module.h).
    const auto isWordField = [](const Token& field) {
        return field.IsWord("FILEFLAGSMASK") || field.IsWord("FILEFLAGS") || field.IsWord("FILEOS") ||
               field.IsWord("FILETYPE") || field.IsWord("FILESUBTYPE");
    };
    while (!Peek().IsWord("BEGIN") && !Peek().IsPunct("{")) {
        const Token& field = Take();
        if (field.IsWord("FILEVERSION") || field.IsWord("PRODUCTVERSION")) {
            // Reads one to four parts. For "1,2" it reads 1, takes the comma, reads 2 and stops
            // because no third comma follows.
            for (int i = 0; i < 4; ++i) {
                if (i > 0 && !Peek().IsPunct(","))
                    break; // missing parts are 0
                if (i > 0)
                    Take();
                int part = 0;
                if (!IntValue(field.text + " part", 0, 65535, part))
                    return false;
            }
        } else if (isWordField(field)) {
            std::uint32_t value = 0;
            if (!Word32(field.text, value))
                return false;
        } else if (field.kind == TokenKind::EndOfFile) {
            return EndOfFileInside("the VERSIONINFO", m_versionStart);
        } else {
            return m_diag.Error(field.where, "expected BEGIN or a VERSIONINFO field (FILEVERSION, "
                                             "PRODUCTVERSION, FILEFLAGSMASK, FILEFLAGS, FILEOS, FILETYPE, "
                                             "FILESUBTYPE) but found " +
                                                 Describe(field));
        }
    }
    Take();
    bool haveStrings = false;
    std::vector<std::int64_t> translations;
    if (!VersionBlocks(info, haveStrings, translations))
        return false;
    // The two are compared only if both are there; a record with just one of them is accepted.
    if (haveStrings && !translations.empty()) {
        bool listed = false;
        // The list holds language and code page in turn, so the index moves by two. One matching
        // pair is enough, and other pairs may stand beside it.
        for (std::size_t i = 0; i + 1 < translations.size(); i += 2)
            listed = listed || (translations[i] == info.language && translations[i + 1] == info.codePage);
        if (!listed)
            return m_diag.Error(keyword.where, "the Translation value does not list the language and code page "
                                               "of the StringFileInfo block");
    }
    module.versionInfo = std::move(info);
    return true;
}

// Takes the next token and returns it if it is the keyword. Null means the error has already been
// reported, so callers just return false. It also catches the end of the file, for which the loops
// around it do not test themselves.
const Token* Parser::TakeVersionKeyword(const char* keyword, const std::string& expected)
{
    const Token& token = Take();
    if (token.kind == TokenKind::EndOfFile) {
        EndOfFileInside("the VERSIONINFO", m_versionStart);
        return nullptr;
    }
    if (!token.IsWord(keyword)) {
        m_diag.Error(token.where, "expected " + expected + " or END but found " + Describe(token));
        return nullptr;
    }
    return &token;
}

// Reads the blocks up to and including the END of the whole record; VersionInfo has taken the
// BEGIN. The blocks may come in either order, so their results are handed back and compared by the
// caller.
bool Parser::VersionBlocks(ScriptVersionInfo& info, bool& haveStrings, std::vector<std::int64_t>& translations)
{
    while (!AtEnd()) {
        const Token* block = TakeVersionKeyword("BLOCK", "BLOCK");
        if (!block)
            return false;
        std::string name;
        if (!Text("the block name", name) || !TakeBegin("after BLOCK \"" + name + "\""))
            return false;
        if (name == "StringFileInfo") {
            while (!AtEnd()) {
                if (!TakeVersionKeyword("BLOCK", "BLOCK \"040904B0\""))
                    return false;
                std::string tableName;
                const Location nameAt = Peek().where;
                if (!Text("the string table's language and code page", tableName))
                    return false;
                // This check must come before std::stoul, which throws on text without digits and
                // stops early at a character that is not hexadecimal. Eight digits also keep the
                // number within 32 bits.
                if (tableName.size() != 8 || !std::all_of(tableName.begin(), tableName.end(), [](char c) {
                        return std::isxdigit(static_cast<unsigned char>(c));
                    }))
                    return m_diag.Error(nameAt, "the string table's name must be 8 hexadecimal digits (language and "
                                                "code page, as in \"040904B0\")");
                // The flag belongs to the whole record, so a table in a second StringFileInfo
                // block is refused as well.
                if (haveStrings)
                    return m_diag.Error(nameAt, "only one string table is supported in the VERSIONINFO");
                haveStrings = true;
                // The upper four digits are the language and the lower four the code page:
                // "040904B0" gives 0x0409 = 1033 and 0x04B0 = 1200, which a Translation of 0x409,
                // 1200 matches.
                const unsigned long both = std::stoul(tableName, nullptr, 16);
                info.language = static_cast<std::uint16_t>(both >> 16);
                info.codePage = static_cast<std::uint16_t>(both & 0xFFFF);
                if (!TakeBegin("after BLOCK \"" + tableName + "\""))
                    return false;
                while (!AtEnd()) {
                    const Token* value = TakeVersionKeyword("VALUE", "VALUE");
                    if (!value)
                        return false;
                    std::string entryName;
                    std::string entryValue;
                    if (!Text("the entry's name", entryName))
                        return false;
                    if (!Expect(",", "after VALUE \"" + entryName + "\"") || !Text("the entry's value", entryValue))
                        return false;
                    // The set's insert reports whether the name was new. Names that differ only in
                    // upper and lower case count as different.
                    if (!info.valueNames.insert(entryName).second)
                        return m_diag.Error(value->where, "VALUE \"" + entryName + "\" appears twice");
                }
                // This takes the END of the string table, and the next one the END of
                // StringFileInfo.
                Take();
            }
            Take();
        } else if (name == "VarFileInfo") {
            while (!AtEnd()) {
                const Token* value = TakeVersionKeyword("VALUE", "VALUE \"Translation\"");
                std::string valueName;
                if (!value || !Text("the entry's name", valueName))
                    return false;
                if (valueName != "Translation")
                    return m_diag.Error(value->where, "VarFileInfo holds only VALUE \"Translation\"");
                // The comma is required before each number, the first included, so the loop runs
                // at least once: VALUE "Translation", 0x409, 1200 adds two entries.
                do {
                    if (!Expect(",", "before the next number of the Translation value"))
                        return false;
                    int number = 0;
                    if (!IntValue("Translation number", 0, 65535, number))
                        return false;
                    translations.push_back(number);
                } while (Peek().IsPunct(","));
                // Tested after each VALUE, so the list holds whole pairs when the next one starts
                // and when VersionInfo walks through it.
                if (translations.size() % 2 != 0)
                    return m_diag.Error(value->where, "Translation takes pairs of language and code page");
            }
            Take();
        } else {
            return m_diag.Error(block->where, "unknown VERSIONINFO block \"" + name +
                                                  "\" (expected \"StringFileInfo\" or \"VarFileInfo\")");
        }
    }
    Take();
    return true;
}

// Ids have to be unique within one kind only: a dialog and an icon may both be number 101.
bool Parser::CrossCheck(const ScriptModule& module)
{
    if (!IdsAreUnique(m_diag, module.dialogs, "dialog") || !IdsAreUnique(m_diag, module.strings, "string") ||
        !IdsAreUnique(m_diag, module.icons, "icon"))
        return false;
    for (const ScriptDialog& dialog : module.dialogs) {
        // A new set for each dialog, so different dialogs may use the same control ids.
        std::set<int> ids;
        for (const ScriptControl& control : dialog.controls) {
            // -1 is left out because labels and other controls that the program does not address
            // share it.
            if (control.id != -1 && !ids.insert(control.id).second)
                return m_diag.Error(control.where, "control id " + std::to_string(control.id) +
                                                       " is used twice in dialog " + std::to_string(dialog.id));
            // 0 means the control shows no icon; resource numbers start at 1, so it cannot clash
            // with a real one.
            if (control.iconId != 0 && std::none_of(module.icons.begin(), module.icons.end(),
                                                    [&](const ScriptIcon& icon) { return icon.id == control.iconId; }))
                return m_diag.Error(control.where,
                                    "icon " + std::to_string(control.iconId) + " is not defined in this script");
        }
    }
    return true;
}
