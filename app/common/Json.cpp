/*
 * Parses JSON text into QVariant values and writes quoted JSON strings. Reader walks the UTF-16
 * text once with a pointer pair. readValue dispatches on the first character to objects
 * (QVariantMap), arrays (QVariantList), strings, the three literals and numbers, and document
 * insists that only white space follows. Short string values are shared per key through the Member
 * records in m_members, with m_member naming the member whose value is being read. parse and
 * parseObject wrap the reader, and appendQuoted escapes text in a form the reader reads back.
 */
#include "common/Json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// Counts nested containers: the top-level object or array is depth 1, so 512 levels read and a
// 513th fails instead of recursing further.
constexpr int kMaxDepth = 512;

class Reader {
public:
    // Works on the text's UTF-16 units in place, so the text must stay alive while the reader
    // runs.
    explicit Reader(QStringView text)
        : m_p(reinterpret_cast<const char16_t *>(text.utf16()))
        , m_end(m_p + text.size()) {}

    // White space may come before and after the value. Anything else after it, such as a second
    // value, gives nullopt, and so does empty text.
    std::optional<QVariant> document() {
        skipSpace();
        QVariant value;
        if (!readValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (m_p != m_end)
            return std::nullopt;
        return value;
    }

private:
    // Only the four JSON white space characters are skipped; any other space character makes the
    // text invalid.
    void skipSpace() {
        while (m_p < m_end && (*m_p == u' ' || *m_p == u'\n' || *m_p == u'\r' || *m_p == u'\t'))
            ++m_p;
    }

    // Compares the whole word within bounds, so a cut-off literal such as tru at the end fails
    // without reading past m_end.
    bool literal(std::u16string_view word) {
        if (size_t(m_end - m_p) < word.size() || std::u16string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // The first character picks the kind, and anything not named here goes to readNumber, which
    // rejects what cannot start a number. Containers get depth + 1; scalars do not count. For the
    // literals, out is set before the word is checked, and a mismatch fails the whole parse.
    bool readValue(QVariant &out, int depth) {
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case u'{':
            return readObject(out, depth + 1);
        case u'[':
            return readArray(out, depth + 1);
        case u'"': {
            QString s;
            if (!readString(s))
                return false;
            out = QVariant(std::move(s));
            return true;
        }
        case u't':
            out = QVariant(true);
            return literal(u"true");
        case u'f':
            out = QVariant(false);
            return literal(u"false");
        case u'n':
            out = QVariant::fromValue(nullptr);
            return literal(u"null");
        default:
            return readNumber(out);
        }
    }

    // Right after '{' or '[': true (and past it) when the container closes at once.
    bool closesAt(char16_t close) {
        skipSpace();
        if (m_p < m_end && *m_p == close) {
            ++m_p;
            return true;
        }
        return false;
    }

    enum class Next { member, closed, malformed };
    // After a member: a ',' announces another, `close` ends the container.
    Next afterMember(char16_t close) {
        skipSpace();
        if (m_p < m_end && (*m_p == u',' || *m_p == close))
            return *m_p++ == u',' ? Next::member : Next::closed;
        return Next::malformed;
    }

    bool readObject(QVariant &out, int depth) {
        if (depth > kMaxDepth)
            return false;
        ++m_p; // '{'
        // Members arrive in key order more often than not (the service's serializer sorts them):
        // a hint at the end makes each insertion constant time then, and still right otherwise.
        std::map<QString, QVariant> map;
        if (!closesAt(u'}')) {
            Next next = Next::member;
            while (next == Next::member) {
                skipSpace();
                // Keys must be strings; an unquoted key ends the parse.
                if (m_p >= m_end || *m_p != u'"')
                    return false;
                Member *member = readKey();
                if (!member)
                    return false;
                skipSpace();
                if (m_p >= m_end || *m_p != u':')
                    return false;
                ++m_p;
                skipSpace();
                QVariant value;
                // m_member switches to this key's member while its value is read and is then
                // restored, so nested values share under their own keys and the outer key resumes
                // afterwards.
                Member *outer = std::exchange(m_member, member);
                const bool read = readValue(value, depth);
                m_member = outer;
                if (!read)
                    return false;
                map.insert_or_assign(map.end(), member->key, std::move(value)); // the last of twins wins
                next = afterMember(u'}');
            }
            if (next == Next::malformed)
                return false;
        }
        out = QVariant(QVariantMap(std::move(map)));
        return true;
    }

    // Elements keep the m_member of the enclosing key, so short strings in an array share that
    // key's recent texts: in "tags":["a","b","a"] the second a reuses the first.
    bool readArray(QVariant &out, int depth) {
        if (depth > kMaxDepth)
            return false;
        ++m_p; // '['
        QVariantList list;
        if (!closesAt(u']')) {
            Next next = Next::member;
            while (next == Next::member) {
                skipSpace();
                QVariant value;
                if (!readValue(value, depth))
                    return false;
                list.append(std::move(value));
                next = afterMember(u']');
            }
            if (next == Next::malformed)
                return false;
        }
        out = QVariant(std::move(list));
        return true;
    }

    // Gives -1 for anything that is not a hex digit of either case.
    static int hexValue(char16_t c) {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    bool readHex4(char16_t &out) {
        if (m_end - m_p < 4)
            return false;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(m_p[i]);
            if (h < 0)
                return false;
            v = v * 16 + h;
        }
        m_p += 4;
        out = char16_t(v);
        return true;
    }

    // Past the characters a string holds as they are (no quote, backslash or control character).
    void skipPlain() {
        // Stops at the first quote, backslash or control character, or at the end; the caller
        // decides which.
        while (m_p < m_end && *m_p != u'"' && *m_p != u'\\' && *m_p >= 0x20)
            ++m_p;
    }

    // A key and the last texts read under it. Keys repeat in every record, and so do many texts
    // under one key (a status, a country, the tags): each gets one shared copy, which saves an
    // allocation and its memory per record.
    struct Member {
        QString key;
        std::array<QString, 4> recent;
        unsigned next = 0;

        // Looks through the four slots for the same text and returns that copy, which shares its
        // buffer. Otherwise it makes a new copy and stores it in the next slot in turn, so the
        // fifth distinct text overwrites the first.
        QString share(std::u16string_view text) {
            for (const QString &seen : recent)
                if (seen.size() == qsizetype(text.size()) &&
                    std::u16string_view(reinterpret_cast<const char16_t *>(seen.utf16()), text.size()) == text)
                    return seen;
            QString made = QString::fromUtf16(text.data(), qsizetype(text.size()));
            recent[next++ % recent.size()] = made;
            return made;
        }
    };

    // The member a key names, past its closing quote; null when the key is not a string.
    Member *readKey() {
        // A key without escapes is looked up straight from the text. A key with escapes is decoded
        // first, with m_member cleared so the key itself is not shared into an outer member's
        // slots.
        const char16_t *start = m_p + 1;
        const char16_t *stop = plainStringEnd();
        if (!stop) {
            QString key;
            Member *outer = std::exchange(m_member, nullptr);
            const bool read = readString(key);
            m_member = outer;
            return read ? &member(key) : nullptr;
        }
        m_p = stop + 1;
        return &member(std::u16string_view(start, size_t(stop - start)));
    }

    // A Member is created once per distinct key and lives for the whole parse. unique_ptr keeps
    // each Member at one address when the map rehashes, so m_member and the returned references
    // stay valid.
    Member &member(std::u16string_view key) {
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            auto made = std::make_unique<Member>();
            made->key = QString::fromUtf16(key.data(), qsizetype(key.size()));
            // The map's key views the member's own copy, which outlives the text being read.
            const std::u16string_view own(reinterpret_cast<const char16_t *>(made->key.utf16()), key.size());
            it = m_members.emplace(own, std::move(made)).first;
        }
        return *it->second;
    }
    // The same lookup for a decoded key.
    Member &member(const QString &key) {
        return member(std::u16string_view(reinterpret_cast<const char16_t *>(key.utf16()), size_t(key.size())));
    }

    // Right at an opening quote: the closing quote of a string without escapes, or null.
    const char16_t *plainStringEnd() {
        const char16_t *saved = m_p;
        ++m_p;
        skipPlain();
        const char16_t *stop = m_p < m_end && *m_p == u'"' ? m_p : nullptr;
        // m_p is put back, so this only looks ahead; readKey then moves past the string itself.
        m_p = saved;
        return stop;
    }

    // Starts at the opening quote. Text without escapes is copied once, or shared when it is at
    // most 32 units long and read under a key. Text with escapes is built up piece by piece and
    // never shared. A raw control character or a missing closing quote makes it fail.
    bool readString(QString &out) {
        ++m_p; // '"'
        const char16_t *start = m_p;
        skipPlain();
        // A control character or the end of the text here means the string is not closed properly.
        if (m_p >= m_end || *m_p < 0x20)
            return false;
        if (*m_p == u'"') {
            const std::u16string_view view(start, size_t(m_p - start));
            ++m_p;
            out = m_member && view.size() <= kSharedLength
                      ? m_member->share(view)
                      : QString::fromUtf16(view.data(), qsizetype(view.size()));
            return true;
        }
        // With escapes: build the text piece by piece.
        out = QString::fromUtf16(start, m_p - start);
        while (m_p < m_end) {
            const char16_t c = *m_p;
            if (c == u'"') {
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c != u'\\') {
                const char16_t *run = m_p;
                skipPlain();
                out.append(QStringView(run, m_p - run));
                continue;
            }
            if (++m_p >= m_end)
                return false;
            switch (*m_p++) {
            case u'"': out.append(QLatin1Char('"')); break;
            case u'\\': out.append(QLatin1Char('\\')); break;
            case u'/': out.append(QLatin1Char('/')); break;
            case u'b': out.append(QLatin1Char('\b')); break;
            case u'f': out.append(QLatin1Char('\f')); break;
            case u'n': out.append(QLatin1Char('\n')); break;
            case u'r': out.append(QLatin1Char('\r')); break;
            case u't': out.append(QLatin1Char('\t')); break;
            case u'u': {
                char16_t unit = 0;
                if (!readHex4(unit))
                    return false;
                out.append(QChar(unit));
                break;
            }
            // Any other escaped character, such as \x, is invalid.
            default:
                return false;
            }
        }
        // Reached when the text ends before the closing quote.
        return false;
    }

    // Follows the JSON number grammar: an optional minus, then 0 alone or a non-zero digit
    // followed by digits, then an optional fraction and an optional exponent, each with at least
    // one digit. A leading zero ends the integer part, so 01 reads 0 and then fails on the 1 left
    // over. A plus sign, a bare point or a missing digit fails at once.
    bool readNumber(QVariant &out) {
        const char16_t *start = m_p;
        if (m_p < m_end && *m_p == u'-')
            ++m_p;
        if (m_p >= m_end)
            return false;
        if (*m_p == u'0') {
            ++m_p;
        } else if (*m_p >= u'1' && *m_p <= u'9') {
            while (m_p < m_end && *m_p >= u'0' && *m_p <= u'9')
                ++m_p;
        } else {
            return false;
        }
        bool integral = true;
        if (m_p < m_end && *m_p == u'.') {
            integral = false;
            ++m_p;
            const char16_t *digits = m_p;
            while (m_p < m_end && *m_p >= u'0' && *m_p <= u'9')
                ++m_p;
            if (m_p == digits)
                return false;
        }
        if (m_p < m_end && (*m_p == u'e' || *m_p == u'E')) {
            integral = false;
            ++m_p;
            if (m_p < m_end && (*m_p == u'+' || *m_p == u'-'))
                ++m_p;
            const char16_t *digits = m_p;
            while (m_p < m_end && *m_p >= u'0' && *m_p <= u'9')
                ++m_p;
            if (m_p == digits)
                return false;
        }
        // Only ASCII digits, signs, points and exponents were accepted above.
        char buffer[400];
        // A number of 400 characters or more is rejected before it is copied into the buffer.
        const size_t length = size_t(m_p - start);
        if (length >= sizeof buffer)
            return false;
        for (size_t i = 0; i < length; ++i)
            buffer[i] = char(start[i]);
        // Integers are read as qint64 first. One that overflows it, such as 9223372036854775808,
        // falls through to the double reading.
        if (integral) {
            qint64 v = 0;
            const auto [ptr, ec] = std::from_chars(buffer, buffer + length, v);
            if (ec == std::errc() && ptr == buffer + length) {
                out = QVariant(v);
                return true;
            }
        }
        double d = 0;
        const auto [ptr, ec] = std::from_chars(buffer, buffer + length, d);
        // A value too large for a double is still accepted here.
        if (ptr != buffer + length || (ec != std::errc() && ec != std::errc::result_out_of_range))
            return false;
        // Like Qt's reader: a number with a whole value that fits reads as an integer (1.0, 1e3).
        constexpr double two63 = 9223372036854775808.0;
        if (std::isfinite(d) && d == std::trunc(d) && d >= -two63 && d < two63)
            out = QVariant(qint64(d));
        else
            out = QVariant(d);
        return true;
    }

    const char16_t *m_p;
    const char16_t *m_end;
    // Longer texts are rarely repeated: names, addresses, descriptions.
    static constexpr size_t kSharedLength = 32;

    // Keyed by views of each Member's own key copy, so a lookup with a view into the text needs no
    // allocation.
    std::unordered_map<std::u16string_view, std::unique_ptr<Member>> m_members;
    Member *m_member = nullptr; // the member whose value is being read
};

} // namespace

namespace Json {

std::optional<QVariant> parse(QStringView text) {
    return Reader(text).document();
}

// Any other top-level value, such as an array or a number, gives nullopt, as does invalid text.
std::optional<QVariantMap> parseObject(QStringView text) {
    std::optional<QVariant> value = parse(text);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

QString quoted(QStringView text) {
    QString out;
    appendQuoted(out, text);
    return out;
}

void appendQuoted(QString &out, QStringView text) {
    const QChar *begin = text.data();
    const QChar *end = begin + text.size();
    qsizetype extra = 2;
    for (const QChar *p = begin; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c == u'"' || c == u'\\')
            extra += 1;
        else if (c < 0x20)
            extra += 5;
    }
    out.reserve(out.size() + text.size() + extra);
    out.append(QLatin1Char('"'));
    static const char hex[] = "0123456789abcdef";
    const QChar *p = begin;
    while (p < end) {
        const QChar *run = p;
        while (p < end && p->unicode() >= 0x20 && *p != QLatin1Char('"') && *p != QLatin1Char('\\'))
            ++p;
        out.append(QStringView(run, p - run));
        if (p >= end)
            break;
        const char16_t c = p->unicode();
        ++p;
        switch (c) {
        case u'"': out.append(QLatin1String("\\\"")); break;
        case u'\\': out.append(QLatin1String("\\\\")); break;
        case u'\n': out.append(QLatin1String("\\n")); break;
        case u'\r': out.append(QLatin1String("\\r")); break;
        case u'\t': out.append(QLatin1String("\\t")); break;
        case u'\b': out.append(QLatin1String("\\b")); break;
        case u'\f': out.append(QLatin1String("\\f")); break;
        default: {
            const char esc[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xf], hex[c & 0xf]};
            out.append(QLatin1String(esc, 6));
        }
        }
    }
    out.append(QLatin1Char('"'));
}

} // namespace Json
