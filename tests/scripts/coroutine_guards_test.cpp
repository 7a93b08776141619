// A coroutine whose owner is gone unwinds: every local's destructor runs
// after the page was freed. This test reads the app's sources and finds, in
// a function returning OwnedTask or QCoro::Task, a guard that would reach the
// page through a raw pointer at scope exit: a local struct or class with a
// destructor and a raw pointer or reference member (declared in the
// coroutine, or outside it and made there from the page), or a scope guard
// whose lambda (written in place or named before) captures `this` or a raw
// pointer or reference to the page. A heuristic over the text, not a parser;
// the planted cases below show what it finds and what it lets be.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

// Named: the tests of a folder build in one batch.
namespace coroutine_guards {

// codeOnly uses this to walk back from a quote over a literal's prefix; the scan's patterns use \w
// instead.
bool isIdentifier(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Comments and string and character literals blanked (newlines kept), so the
// scan reads only code, at the same offsets as the source.
QString codeOnly(const QString& text)
{
    // One state per kind of text. Delimiting quotes are left in the output, while comment markers
    // are blanked with the comment.
    enum class Mode { code, line, block, text, character, raw };
    QString out = text;
    Mode mode = Mode::code;
    QString rawEnd;
    const qsizetype size = text.size();
    const auto blank = [&out](qsizetype i) {
        // Newlines survive so that lineOf, which counts them in the blanked text, gives the line
        // of the source.
        if (out[i] != QLatin1Char('\n'))
            out[i] = QLatin1Char(' ');
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < size ? text[i + 1] : QChar();
        switch (mode) {
        case Mode::code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                mode = Mode::line;
                blank(i);
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                mode = Mode::block;
                blank(i);
                blank(++i);
            } else if (c == QLatin1Char('"')) {
                // A raw string: R"delim( … )delim", with or without an encoding prefix.
                qsizetype start = i;
                // The whole identifier before the quote is taken, not just its last letter: a
                // macro name that merely ends in R is not in the list and so starts an ordinary
                // string.
                while (start > 0 && isIdentifier(text[start - 1]))
                    --start;
                const QString prefix = text.mid(start, i - start);
                static const QStringList raws{QStringLiteral("R"), QStringLiteral("u8R"), QStringLiteral("uR"), QStringLiteral("UR"),
                                              QStringLiteral("LR")};
                // For an ordinary string this may find an unrelated bracket further on, which is
                // why the prefix has to match as well.
                const qsizetype open = text.indexOf(QLatin1Char('('), i);
                if (raws.contains(prefix) && open > i) {
                    // For R"x(…)x" the quote is at i and the bracket at i + 2, so the one
                    // character between them gives the end mark )x" to look for.
                    rawEnd = QLatin1Char(')') + text.mid(i + 1, open - i - 1) + QLatin1Char('"');
                    mode = Mode::raw;
                    // Scanning resumes after the bracket. The opening and the closing parenthesis
                    // of the raw string both stay in the output, so closing still sees them
                    // balanced.
                    i = open;
                } else {
                    mode = Mode::text;
                }
            } else if (c == QLatin1Char('\'') && !(i > 0 && text[i - 1].isDigit())) {
                // (After a digit it separates digit groups.)
                mode = Mode::character;
            }
            break;
        case Mode::line:
            if (c == QLatin1Char('\n'))
                mode = Mode::code;
            else
                blank(i);
            break;
        case Mode::block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                blank(i);
                blank(++i);
                mode = Mode::code;
            } else {
                blank(i);
            }
            break;
        case Mode::text:
        case Mode::character:
            // An escape blanks two characters at once, so an escaped quote does not end the
            // literal. The bounds check covers a backslash that is the last character of the text.
            if (c == QLatin1Char('\\')) {
                blank(i);
                if (i + 1 < size)
                    blank(++i);
            } else if (c == QLatin1Char(mode == Mode::text ? '"' : '\'')) {
                mode = Mode::code;
            } else {
                blank(i);
            }
            break;
        case Mode::raw:
            // Near the end of the text mid returns fewer characters, which simply do not compare
            // equal.
            if (text.mid(i, rawEnd.size()) == rawEnd) {
                // The loop's own increment supplies the last step past the end mark.
                i += rawEnd.size() - 1;
                mode = Mode::code;
            } else {
                blank(i);
            }
            break;
        }
    }
    return out;
}

// The index of the bracket that closes the one at `open`; -1 when none.
qsizetype closing(const QString& code, qsizetype open)
{
    // The code must already be blanked, or a bracket in a string would upset the count. Only the
    // kind found at `open` is counted, and it has to be "{", "(" or "<". For "<" the search gives
    // up at a ";" or "{", since it is then more likely a comparison than a template list.
    const QChar in = code[open];
    const QChar out = in == QLatin1Char('{') ? QLatin1Char('}') : in == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char('>');
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == in)
            ++depth;
        else if (code[i] == out && --depth == 0)
            return i;
        else if (in == QLatin1Char('<') && (code[i] == QLatin1Char(';') || code[i] == QLatin1Char('{')))
            return -1;
    }
    return -1;
}

// Returns code.size() when only space is left, so a caller must check the bound before it reads
// the character.
qsizetype skipSpace(const QString& code, qsizetype i)
{
    while (i < code.size() && code[i].isSpace())
        ++i;
    return i;
}

// Both offsets count from the start of the text given to coroutineBodies, and close is greater
// than open. Bodies may nest: a coroutine lambda inside a coroutine gets an entry of its own.
struct Body
{
    qsizetype open; // the body's "{"
    qsizetype close; // its "}"
};

// The bodies of functions and lambdas declared to return OwnedTask or QCoro::Task.
std::vector<Body> coroutineBodies(const QString& code)
{
    // This matches the type wherever it is named, in parameters and variables too. What stands
    // before and after it decides whether it is a return type with a body.
    static const QRegularExpression taskType(QStringLiteral(R"(\b(?:OwnedTask|QCoro::Task)\b)"));
    // Ends on the body's brace. A mere declaration has a ";" there, which the pattern does not
    // accept, so it yields no body.
    static const QRegularExpression qualifiers(QStringLiteral(R"(^(?:\s|\bconst\b|\bnoexcept\b|\boverride\b|\bfinal\b|\bmutable\b|&)*\{)"));
    // Requires a bracket straight after the name. In "void watch(OwnedTask<> task) {" the text
    // after the type is " task)", so the parameter is not taken for a function.
    static const QRegularExpression name(QStringLiteral(R"(^\s*[\w:~]+\s*\()"));
    std::vector<Body> bodies;
    for (auto it = taskType.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        qsizetype after = skipSpace(code, match.capturedEnd());
        // The template list is optional. When it does not close, the match is dropped, because
        // nothing after it can be placed.
        if (after < code.size() && code[after] == QLatin1Char('<')) {
            const qsizetype end = closing(code, after);
            if (end < 0)
                continue;
            after = end + 1;
        }
        // The window bounds the work of each match. It has to hold only the function's name and
        // opening bracket, or a lambda's qualifiers; the parameter list is followed through the
        // whole code by closing.
        const QString rest = code.mid(after, 400);
        qsizetype brace = -1;
        // A lambda's trailing return type: "-> OwnedTask<> {".
        qsizetype before = match.capturedStart() - 1;
        while (before >= 0 && code[before].isSpace())
            --before;
        // An arrow straight before the type marks a trailing return type, so the parameters are
        // already past and only qualifiers may stand before the brace. An ordinary function
        // written with a trailing return type takes this path too.
        if (before >= 1 && code.mid(before - 1, 2) == QLatin1String("->")) {
            // The match ends one past the brace, hence the minus one.
            if (const QRegularExpressionMatch m = qualifiers.match(rest); m.hasMatch())
                brace = after + m.capturedEnd() - 1;
        } else if (const QRegularExpressionMatch m = name.match(rest); m.hasMatch()) {
            // A definition: "OwnedTask<> Page::load(LoadMode mode) const {".
            const qsizetype params = closing(code, after + m.capturedEnd() - 1);
            if (params < 0)
                continue;
            // The search starts just after the closing bracket of the parameters, so the offset
            // found is shifted by params + 1 to point into the whole code.
            if (const QRegularExpressionMatch q = qualifiers.match(code.mid(params + 1, 200)); q.hasMatch())
                brace = params + 1 + q.capturedEnd() - 1;
        }
        if (brace < 0)
            continue;
        // The comparison also rejects -1, so a body whose brace never closes is left out.
        const qsizetype end = closing(code, brace);
        if (end > brace)
            bodies.push_back({brace, end});
    }
    return bodies;
}

// The text with every nested {…} block (a function's body, a brace
// initialiser) taken out; each ends a declaration as a ";" would.
QString withoutBlocks(const QString& text)
{
    // "Page* m_page{nullptr};" becomes "Page* m_page;;", which rawMember then reads like a member
    // without an initialiser. The braces must balance, which holds for text taken from between a
    // matching pair.
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            // Only the outermost closing brace writes the ";". Inner blocks vanish with the text
            // around them.
            if (--depth == 0)
                out += QLatin1Char(';');
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

// A data member held as a raw pointer or reference: "Page* page", "Page& page = …".
QString rawMember(const QString& members)
{
    // After the split at ";" a label still sits in front of the member that follows it, as in
    // "private: Page* m_page = nullptr". Without its removal the pattern for members, anchored at
    // the start, would not match.
    static const QRegularExpression access(QStringLiteral(R"(^\s*(?:public|private|protected)\s*:)"));
    // The star or ampersand must follow the type itself, so "QPointer<Page> page" does not match
    // and neither does a pointer inside a template argument. The dot option lets an initialiser
    // run over several lines.
    static const QRegularExpression raw(QStringLiteral(R"(^\s*(?:(?:const|mutable|static)\s+)*[\w:]+(?:<.*>)?\s*(?:\bconst\b)?\s*[*&]+\s*(?:const\s+)?(\w+)\s*(?:=.*)?$)"),
                                        QRegularExpression::DotMatchesEverythingOption);
    for (QString declaration : members.split(QLatin1Char(';'))) {
        declaration.remove(access);
        // A parenthesis marks a function or a constructor here, so a method returning a pointer is
        // not mistaken for a member.
        if (declaration.contains(QLatin1Char('(')))
            continue;
        if (const QRegularExpressionMatch m = raw.match(declaration); m.hasMatch())
            return m.captured(1);
    }
    return {};
}

int lineOf(const QString& code, qsizetype at)
{
    return int(code.left(at).count(QLatin1Char('\n'))) + 1;
}

// The names a coroutine's body gives the page raw: "auto* page = this",
// "Page& self = *this" (a QPointer or another template is no raw alias).
QStringList thisAliases(const QString& inside)
{
    // Covers both "name = this" and "name{this}", each with an optional star. It also hits plain
    // assignments and guards such as "done{this}"; the check of the type below sorts those out.
    static const QRegularExpression alias(QStringLiteral(R"(\b(\w+)\s*(?:=\s*\*?\s*this\b|\{\s*\*?\s*this\s*\}))"));
    QStringList names;
    for (auto it = alias.globalMatch(inside); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The declaration's type: back to the statement's start.
        qsizetype start = match.capturedStart();
        // The text passed in starts with the body's brace, so the walk back stops there at the
        // latest.
        while (start > 0 && !QStringLiteral(";{}(,[").contains(inside[start - 1]))
            --start;
        QString type = inside.mid(start, match.capturedStart() - start).trimmed();
        // For "Page* const page = this" the type arrives as "Page* const". Dropping the six
        // characters of " const" leaves "Page*", which ends in the star the pattern wants.
        if (type.endsWith(QLatin1String(" const")))
            type.chop(6);
        type = type.trimmed();
        // Accepts auto alone, or a plain type that ends in a star or ampersand. Angle brackets are
        // not in the allowed set, so "QPointer<Page> page = this" gives no alias, and a lambda
        // capturing that page is let be.
        static const QRegularExpression raw(QStringLiteral(R"(^(?:(?:const\s+)?auto|[\w:\s]+[*&])$)"));
        if (raw.match(type).hasMatch())
            names << match.captured(1);
    }
    return names;
}

// Compares whole words, so an alias "page" is not found in "pages". Scope is not considered: the
// word counts wherever it stands in the expression.
bool namesPage(const QString& expression, const QStringList& aliases)
{
    static const QRegularExpression word(QStringLiteral(R"(\b\w+\b)"));
    for (auto it = word.globalMatch(expression); it.hasNext();) {
        const QString name = it.next().captured();
        if (name == QLatin1String("this") || aliases.contains(name))
            return true;
    }
    return false;
}

// Whether a lambda with these captures reaches the page at scope exit.
bool capturesPage(const QString& captures, const QString& lambdaBody, const QStringList& aliases)
{
    // A member used by its bare name goes through `this` without spelling it. The m_ prefix is
    // what reveals this in "[&]() { m_sending = false; }", where namesPage finds nothing.
    static const QRegularExpression usesMember(QStringLiteral(R"(\bm_\w+)"));
    for (const QString& capture : captures.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString c = capture.trimmed();
        // A default capture that the body does not use for the page settles nothing, so the
        // captures after it are still looked at.
        if (c == QLatin1String("=") || c == QLatin1String("&")) {
            // A default capture takes the page when the body uses it.
            if (namesPage(lambdaBody, aliases) || usesMember.match(lambdaBody).hasMatch())
                return true;
            continue;
        }
        // "this", "*this", "page", "&page", "p = page".
        if (namesPage(c, aliases))
            return true;
    }
    return false;
}

// The arguments inside the brackets at `open`, split at the commas of their own level.
QStringList topLevelArguments(const QString& code, qsizetype open)
{
    // An unclosed bracket and an empty pair both give an empty list, so the caller sees no
    // argument that could be the page.
    const qsizetype close = closing(code, open);
    QStringList arguments;
    if (close < 0)
        return arguments;
    int depth = 0;
    QString current;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = code[i];
        // A comma inside a nested call or initialiser stays with its argument: "{m_title, {a, b}}"
        // gives "m_title" and "{a, b}". Angle brackets do not count as a level.
        if (QStringLiteral("([{").contains(c))
            ++depth;
        else if (QStringLiteral(")]}").contains(c))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            arguments << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last argument has no comma after it and is added here. The check for blank text keeps
    // "()" from yielding one empty argument.
    if (!current.trimmed().isEmpty())
        arguments << current.trimmed();
    return arguments;
}

// A type that guards: a struct or class with a destructor and a raw pointer
// or reference member. The member's name, or empty.
QString guardMember(const QString& code, const QRegularExpressionMatch& definition, qsizetype offset)
{
    // The definition may have been matched in a cut-out of the code; `offset` is where that
    // cut-out starts, 0 for the whole text. The match ends with the type's brace, so one less than
    // its end is the brace itself.
    const qsizetype open = offset + definition.capturedEnd() - 1;
    const qsizetype close = closing(code, open);
    if (close < 0)
        return {};
    const QString type = definition.captured(1);
    const QString members = code.mid(open + 1, close - open - 1);
    // Without a destructor of its own the type has no code that would touch the page at scope
    // exit, so a plain record of raw pointers passes. The name consists of word characters only
    // and can enter the pattern unescaped.
    if (!QRegularExpression(QStringLiteral(R"(~\s*)") + type + QStringLiteral(R"(\s*\()")).match(members).hasMatch())
        return {};
    // The blocks go first, or a local pointer declared inside a method would be read as a member.
    return rawMember(withoutBlocks(members));
}

// The first capture is the type's name and the match ends on its opening brace, which guardMember
// relies on. A forward declaration has no brace and does not match; a base list and "final" may
// stand between.
const QRegularExpression& typeDefinition()
{
    static const QRegularExpression definition(QStringLiteral(R"(\b(?:struct|class)\s+(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{)"));
    return definition;
}

// The guard types (see guardMember) defined outside every coroutine of the code.
QStringList guardTypes(const QString& code)
{
    // Types inside a coroutine are skipped below because rawGuards reports them where they are
    // defined.
    const std::vector<Body> bodies = coroutineBodies(code);
    QStringList types;
    for (auto it = typeDefinition().globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype at = match.capturedStart();
        // In "enum class Mode {" the match starts at "class", and the four characters five places
        // before it are "enum". An enumeration has no destructor, so it is passed over.
        if (at >= 5 && code.mid(at - 5, 4) == QLatin1String("enum"))
            continue;
        if (std::any_of(bodies.begin(), bodies.end(), [at](const Body& b) { return at > b.open && at < b.close; }))
            continue;
        // Types are kept by bare name without their namespace, so two of the same name share one
        // entry.
        if (!guardMember(code, match, 0).isEmpty() && !types.contains(match.captured(1)))
            types << match.captured(1);
    }
    return types;
}

// "line: what" for each guard in a coroutine that keeps its page raw.
// `outside`: guard types defined elsewhere (the app's headers).
QStringList rawGuards(const QString& source, const QStringList& outside = {})
{
    // These are recognised by name alone, whichever library or header they come from.
    static const QRegularExpression scopeGuard(
        QStringLiteral(R"(\b(?:qScopeGuard|QScopeGuard|ScopeGuard|scopeGuard|scope_exit|ScopeExit|finally)\b)"));
    // Takes the lambda's name out of both "reset" and "std::move(reset)".
    static const QRegularExpression namedArgument(QStringLiteral(R"(^(?:std::move\s*\(\s*)?(\w+)\s*\)?$)"));
    // The argument has to be the page itself: "this", "*this", "self" or ".page = this". "new
    // QWidget(this)" does not match, so a guard that owns a fresh widget is not reported.
    static const QRegularExpression pageArgument(QStringLiteral(R"(^(?:\.\w+\s*=\s*)?(?:[*&]\s*)*(\w+)$)"));
    const QString code = codeOnly(source);
    // Guards declared outside the coroutines of this source join those handed in, so a type made
    // in the same file is known without any header.
    QStringList types = outside + guardTypes(code);
    types.removeDuplicates();
    // The names are joined into one alternation. With no names the pattern is (?!) instead, which
    // can never match; an empty alternation would accept an empty type name.
    for (QString& type : types)
        type = QRegularExpression::escape(type);
    // "Type name{…}", "Type name(…)", "auto name = Type{…}".
    const QRegularExpression declared(
        types.isEmpty() ? QStringLiteral("(?!)")
                        : QStringLiteral(R"(\b(%1)\s*(?:<[^;{}()]*>)?\s+\w+\s*([({])|\b\w+\s*=\s*(%1)\s*(?:<[^;{}()]*>)?\s*([({]))")
                              .arg(types.join(QLatin1Char('|'))));
    // Offsets in the code of the guards already reported. A coroutine lambda inside another
    // coroutine is scanned twice, once as part of the outer body and once as its own, and this
    // keeps its guards from being listed twice.
    std::set<qsizetype> seen;
    QStringList found;
    for (const Body& body : coroutineBodies(code)) {
        // The cut starts at the brace, so position n in it is body.open + n in the code. Each
        // offset below is converted this way before it is used on the code or stored in `seen`.
        const QString inside = code.mid(body.open, body.close - body.open + 1);
        const QStringList aliases = thisAliases(inside);
        for (auto it = typeDefinition().globalMatch(inside); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype at = body.open + match.capturedStart();
            if (match.capturedStart() >= 5 && inside.mid(match.capturedStart() - 5, 4) == QLatin1String("enum"))
                continue;
            if (seen.count(at))
                continue;
            // Gets the whole code with the body's start as offset, since the match was made in the
            // cut-out.
            const QString member = guardMember(code, match, body.open);
            if (member.isEmpty())
                continue;
            seen.insert(at);
            found << QStringLiteral("%1: local guard %2 keeps %3 as a raw pointer").arg(lineOf(code, at)).arg(match.captured(1), member);
        }
        // A guard of a type defined outside, made here from the page.
        for (auto it = declared.globalMatch(inside); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype at = body.open + match.capturedStart();
            // Tells which half of the pattern matched. Groups 1 and 2 hold type and bracket of
            // "Restore restore{this}", groups 3 and 4 those of "restore = Restore{self}"; a group
            // that took no part has start -1.
            const bool direct = match.capturedStart(2) >= 0;
            const qsizetype open = body.open + match.capturedStart(direct ? 2 : 4);
            const QStringList arguments = topLevelArguments(code, open);
            // One argument that is the page is enough. Aliases count as well, so "Restore{self}"
            // is found after "auto* self = this".
            const bool fromPage = std::any_of(arguments.begin(), arguments.end(), [&](const QString& argument) {
                const QRegularExpressionMatch m = pageArgument.match(argument);
                return m.hasMatch() && (m.captured(1) == QLatin1String("this") || aliases.contains(m.captured(1)));
            });
            if (!fromPage || seen.count(at))
                continue;
            seen.insert(at);
            found << QStringLiteral("%1: guard %2 made from the page keeps it as a raw pointer").arg(lineOf(code, at)).arg(match.captured(direct ? 1 : 3));
        }
        for (auto it = scopeGuard.globalMatch(inside); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype at = body.open + match.capturedStart();
            if (seen.count(at))
                continue;
            // The guard's argument: the first bracket after its name (and the variable's).
            qsizetype open = body.open + match.capturedEnd();
            // In "QScopeGuard guard(std::move(reset))" this walks over the variable's name to its
            // bracket; after a call such as qScopeGuard( it stops at once.
            while (open < body.close && !QStringLiteral("({;").contains(code[open])) {
                // A template list is jumped over whole, because a function type in it has brackets
                // of its own that are not the guard's argument.
                if (code[open] == QLatin1Char('<')) {
                    const qsizetype end = closing(code, open);
                    if (end < 0)
                        break;
                    open = end;
                }
                ++open;
            }
            // Reaching a ";" or the end of the body means the name was only mentioned, with no
            // argument to judge.
            if (open >= body.close || code[open] == QLatin1Char(';'))
                continue;
            const qsizetype close = closing(code, open);
            if (close < 0)
                continue;
            const QString argument = code.mid(open + 1, close - open - 1).trimmed();
            // The lambda: written in place, or named before the guard.
            qsizetype lambda = -1;
            // A lambda written in place may sit in either kind of bracket. Only space can lie
            // between the guard's bracket and the "[", so the search from `open` finds that same
            // one.
            if (argument.startsWith(QLatin1Char('['))) {
                lambda = code.indexOf(QLatin1Char('['), open);
            } else if (const QRegularExpressionMatch m = namedArgument.match(argument); m.hasMatch()) {
                const QRegularExpression definition(QStringLiteral(R"(\b%1\s*=\s*\[)").arg(QRegularExpression::escape(m.captured(1))));
                // Only the part of this body before the guard is searched. If the name was given a
                // lambda more than once, the loop keeps the last one, which is the nearest above
                // the guard.
                const QString before = code.mid(body.open, at - body.open);
                for (auto d = definition.globalMatch(before); d.hasNext();)
                    lambda = body.open + d.next().capturedEnd() - 1;
            }
            // An argument that is neither a lambda nor a name traced to one is not judged, and no
            // guard is reported for it.
            if (lambda < 0)
                continue;
            // Each step passes a missing bracket on as -1, so a lambda without a complete body
            // ends at the check below instead of being cut at a wrong place.
            const qsizetype capturesEnd = code.indexOf(QLatin1Char(']'), lambda);
            const qsizetype lambdaOpen = capturesEnd < 0 ? -1 : code.indexOf(QLatin1Char('{'), capturesEnd);
            const qsizetype lambdaClose = lambdaOpen < 0 ? -1 : closing(code, lambdaOpen);
            if (lambdaClose < 0)
                continue;
            if (!capturesPage(code.mid(lambda + 1, capturesEnd - lambda - 1), code.mid(lambdaOpen, lambdaClose - lambdaOpen), aliases))
                continue;
            seen.insert(at);
            found << QStringLiteral("%1: scope guard's lambda captures the page raw").arg(lineOf(code, at));
        }
    }
    // The order is by body, and within a body local types first, then guards made from the page,
    // then scope guards, so line numbers need not ascend.
    return found;
}

// The source is C++ held as text: it is scanned but not compiled, so the types it names need no
// definition.
struct Planted
{
    const char* what;
    const char* source;
    int found; // guards the check reports
};

// The cases that expect 0 matter as much as the others: they pin what a wider pattern must not
// start to report. The Restore case expects 2, one for "Restore restore{this}" in run() and one
// for "Restore{self}" in again().
TEST(CoroutineGuardsTest, FindsAGuardThatReachesItsPageRawAtScopeExit)
{
    const Planted cases[] = {
        {"the connect page's old guard",
         R"(OwnedTask<> InstagramConnectPage::connectOAuth()
{
    auto busy = actions().hold();
    struct Done
    {
        InstagramConnectPage* page;
        ~Done()
        {
            page->m_work = Work::none;
        }
    } done{this};
    co_await m_session.api().get(QStringLiteral("/channels/instagram/connect-url"));
})",
         1},
        {"the same through a reference, in a lambda coroutine, on one line",
         R"(void Page::start() { launch(this, [this]() -> OwnedTask<> { struct Reset { Page& page; ~Reset() { page.m_busy = false; } } reset{*this}; co_await tick(); }()); })",
         1},
        {"a QCoro::Task of a free function with a class guard",
         R"(QCoro::Task<Json> fetch(Page* page)
{
    class Restore final
    {
    public:
        explicit Restore(Page* p) : m_page(p) {}
        ~Restore() { m_page->setEnabled(true); }
    private:
        Page* m_page = nullptr;
    } restore(page);
    co_return co_await page->api().get("/x");
})",
         1},
        {"a scope guard capturing this",
         R"(OwnedTask<> Page::save() const
{
    m_saving = true;
    const auto done = qScopeGuard([this] { m_saving = false; render(); });
    co_await m_session.api().put("/x", {});
})",
         1},
        {"a scope guard capturing all, using a member",
         R"(OwnedTask<bool> Page::send() { auto g = qScopeGuard([&]() { m_sending = false; }); co_return co_await post(); })", 1},
        {"a guard that holds its page by QPointer",
         R"(OwnedTask<> Page::poll()
{
    struct Ended
    {
        QPointer<Page> page;
        ~Ended()
        {
            if (page)
                --page->m_polls;
        }
    } ended{this};
    co_await QCoro::sleepFor(std::chrono::seconds(2));
})",
         0},
        {"a scope guard over the frame's own locals",
         R"(OwnedTask<> Page::scan() { int left = 3; auto g = qScopeGuard([&] { left = 0; }); co_await next(); })", 0},
        {"a record with raw pointers and no destructor",
         R"(OwnedTask<> Page::build() { struct Row { QLabel* label; QString text; }; Row row{m_title, {}}; co_await next(); })", 0},
        {"a raw guard outside any coroutine",
         R"(void Page::render() { struct Done { Page* page; ~Done() { page->m_dirty = false; } } done{this}; paint(); })", 0},
        {"a guard that only a comment or a text names",
         R"src(OwnedTask<> Page::load(LoadMode mode)
{
    // struct Done { Page* page; ~Done() { page->m_work = {}; } } done{this};
    const QString help = QStringLiteral("struct Done { Page* page; ~Done() { } }; qScopeGuard([this] {})");
    const QString raw = QStringLiteral(R"x(struct Done { Page* page; ~Done() { } };)x");
    co_await state().load(mode, request(), read(), apply());
})src",
         0},
        {"a declaration, then a plain function taking a task",
         "OwnedTask<> connectOAuth();\nvoid watch(OwnedTask<> task) { struct G { Page* p; ~G() { p->x = 0; } } g{this}; }", 0},
        {"a scope guard given a named lambda that captures this",
         R"(OwnedTask<> Page::save()
{
    m_saving = true;
    const auto reset = [this] { m_saving = false; };
    const auto done = qScopeGuard(reset);
    co_await m_session.api().put("/x", {});
})",
         1},
        {"a scope guard capturing a raw copy of this",
         R"(OwnedTask<> Page::save()
{
    auto* page = this;
    auto done = qScopeGuard([page] { page->m_saving = false; });
    co_await post();
})",
         1},
        {"a named lambda capturing all, using a reference to the page",
         R"(OwnedTask<> Page::save() { Page& self = *this; auto reset = [&] { self.m_saving = false; }; QScopeGuard guard(std::move(reset)); co_await post(); })",
         1},
        {"a guard class declared outside the coroutine, made from the page",
         R"(namespace {
struct Restore
{
    Page* page;
    ~Restore() { page->m_busy = false; }
};
}

OwnedTask<> Page::run()
{
    Restore restore{this};
    co_await next();
}

OwnedTask<> Page::again() { auto* self = this; auto restore = Restore{self}; co_await next(); })",
         2},
        {"a named lambda over the frame's own locals",
         R"(OwnedTask<> Page::scan() { int left = 3; auto reset = [&left] { left = 0; }; auto g = qScopeGuard(reset); co_await next(); })", 0},
        {"a scope guard holding the page by QPointer",
         R"(OwnedTask<> Page::save() { QPointer<Page> page = this; auto g = qScopeGuard([page] { if (page) page->m_saving = false; }); co_await post(); })",
         0},
        {"a class declared outside that owns what it was given, not the page",
         R"(class Holder
{
public:
    explicit Holder(QWidget* widget) : m_widget(widget) {}
    ~Holder() { delete m_widget; }
private:
    QWidget* m_widget;
};
OwnedTask<> Page::ask() { Holder holder(new QWidget(this)); co_await next(); }
void Page::render() { Holder holder(this); paint(); })",
         0},
    };
    // No outside types are passed, so each case must contain all that its guard needs. Only the
    // number of reports is compared; their text is printed on failure.
    for (const Planted& c : cases) {
        const QStringList found = rawGuards(QString::fromUtf8(c.source));
        EXPECT_EQ(found.size(), c.found) << c.what << "\n" << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(CoroutineGuardsTest, NoCoroutineInTheAppKeepsAGuardWithARawPointerToItsPage)
{
    const QString app = QStringLiteral(ORVANTA_SOURCE_DIR "/app");
    QStringList paths;
    for (QDirIterator it(app, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        paths << it.next();
    // A file that cannot be opened fails the test but yields empty text, so the scan still goes
    // through the remaining files.
    const auto read = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    // A guard type a header declares may be made in any source.
    QStringList headerGuards;
    // This pass must finish before any file is scanned for guards, because a source may come
    // before the header that declares its guard type.
    for (const QString& path : std::as_const(paths)) {
        if (path.endsWith(QLatin1String(".h")))
            headerGuards += guardTypes(codeOnly(read(path)));
    }
    QStringList found;
    // A coroutine nested in another counts on its own here. Without this total, a wrong folder or
    // a broken pattern would leave `found` empty and the test would pass.
    size_t coroutines = 0;
    for (const QString& path : std::as_const(paths)) {
        const QString source = read(path);
        coroutines += coroutineBodies(codeOnly(source)).size();
        // rawGuards blanks the source itself, so it gets the text as read. With the relative path
        // in front, an entry reads "path:line: what".
        for (const QString& guard : rawGuards(source, headerGuards))
            found << QDir(app).relativeFilePath(path) + QLatin1Char(':') + guard;
    }
    // The scan sees the app's coroutines (hundreds), not an empty tree.
    EXPECT_GT(coroutines, 300u);
    EXPECT_TRUE(found.isEmpty()) << "hold the page by QPointer, or leave the reset to actions().hold(), a BusyScope or a PageState:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace coroutine_guards
