/*
 * Encodes values, method calls and replies in a compact binary form. Each value is one type byte
 * and then its payload: integers little-endian, sizes in 1, 3 or 5 bytes, and doubles aligned to 8
 * bytes from the start of the message. Writer appends to its buffer and returns false on a type it
 * does not carry or on nesting deeper than MethodCodec::maxDepth. Reader walks a borrowed buffer
 * and keeps the first failure reason. The MethodCodec functions wrap both, and add the reply
 * envelope with tag byte 0 or 1.
 */
#include "host/MethodCodec.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

// These are the type bytes written before each value. Reader::value() rejects any other byte as an
// unknown type.
enum Type : quint8 {
    tNull = 0,
    tTrue = 1,
    tFalse = 2,
    tInt32 = 3,
    tInt64 = 4,
    tFloat64 = 6,
    tString = 7,
    tList = 12,
    tMap = 13,
};

class Writer {
public:
    QByteArray bytes;

    void byte(quint8 b) { bytes.append(char(b)); }
    template <typename T> void raw(T v) {
        v = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    // Counts below 254 take one byte. 254 is followed by a 16-bit count and 255 by a 32-bit one,
    // so 10 gives 0A, 300 gives FE 2C 01, and 70000 gives FF 70 11 01 00.
    void size(quint32 n) {
        if (n < 254) {
            byte(quint8(n));
        } else if (n <= 0xffff) {
            byte(254);
            raw(quint16(n));
        } else {
            byte(255);
            raw(n);
        }
    }
    // Pads with zero bytes relative to the whole buffer, including any envelope tag already
    // written. Reader counts m_pos the same way, so the two stay aligned.
    void align(int to) {
        while (bytes.size() % to != 0)
            byte(0);
    }
    void string(const QString &s) {
        const QByteArray utf8 = s.toUtf8();
        size(quint32(utf8.size()));
        bytes.append(utf8);
    }

    // On failure, the bytes already appended stay in `bytes`. Every caller then returns nullopt or
    // an error reply and drops them.
    bool value(const QVariant &v, int depth) {
        if (depth > MethodCodec::maxDepth)
            return false;
        if (!v.isValid() || v.isNull()) {
            // A null QString is still a string: keep it one.
            if (v.typeId() == QMetaType::QString) {
                byte(tString);
                size(0);
                return true;
            }
            byte(tNull);
            return true;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            byte(v.toBool() ? tTrue : tFalse);
            return true;
        // These narrow types always fit into 32 bits.
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            byte(tInt32);
            raw(qint32(v.toInt()));
            return true;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        // Wide integers take the smaller of the two encodings that can hold them: qlonglong 5
        // becomes tInt32, 1LL << 40 becomes tInt64, and uint 4000000000 becomes tInt64. Unsigned
        // values above the qint64 maximum are refused.
        case QMetaType::ULongLong: {
            if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
                if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                    return false;
            }
            const qint64 n = v.toLongLong();
            if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()) {
                byte(tInt32);
                raw(qint32(n));
            } else {
                byte(tInt64);
                raw(n);
            }
            return true;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            // A float is widened to double. The type byte comes before the padding, so a double at
            // offset 0 takes 16 bytes: the type, 7 zero bytes, then 8 data bytes.
            byte(tFloat64);
            align(8);
            quint64 bits;
            const double d = v.toDouble();
            // memcpy moves the bit pattern into an integer, so raw() can swap it to little-endian
            // like any other integer.
            std::memcpy(&bits, &d, sizeof bits);
            raw(bits);
            return true;
        }
        case QMetaType::QString:
            byte(tString);
            string(v.toString());
            return true;
        // A QStringList goes through toList(), so it decodes as a QVariantList of strings.
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            const QVariantList list = v.toList();
            byte(tList);
            size(quint32(list.size()));
            for (const QVariant &item : list)
                if (!value(item, depth + 1))
                    return false;
            return true;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            byte(tMap);
            size(quint32(map.size()));
            // QVariantMap iterates in key order, so equal maps always give equal bytes. Each key
            // is written as a full tString value, which Reader then checks.
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                byte(tString);
                string(it.key());
                if (!value(it.value(), depth + 1))
                    return false;
            }
            return true;
        }
        // Any other type, for example QByteArray or QVariantHash, makes the whole encoding fail.
        default:
            return false;
        }
    }
};

// Holds only a reference to the input, so a Reader must not outlive the QByteArray it was given.
// Every use below keeps it inside one call.
class Reader {
public:
    explicit Reader(const QByteArray &b)
        : m_bytes(b) {}

    QString error;
    bool atEnd() const { return m_pos == m_bytes.size(); }

    bool byte(quint8 &out) {
        if (!need(1))
            return false;
        out = quint8(m_bytes[m_pos++]);
        return true;
    }
    template <typename T> bool raw(T &out) {
        if (!need(sizeof(T)))
            return false;
        std::memcpy(&out, m_bytes.constData() + m_pos, sizeof(T));
        out = qFromLittleEndian(out);
        m_pos += qsizetype(sizeof(T));
        return true;
    }
    // Mirrors Writer::size(), but does not insist on the shortest form: FE 05 00 also decodes as
    // 5.
    bool size(quint32 &out) {
        quint8 b;
        if (!byte(b))
            return false;
        if (b < 254) {
            out = b;
            return true;
        }
        if (b == 254) {
            quint16 s;
            if (!raw(s))
                return false;
            out = s;
            return true;
        }
        return raw(out);
    }
    bool string(QString &out) {
        quint32 n;
        if (!size(n) || !need(n))
            return false;
        const QByteArray utf8 = m_bytes.mid(m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        // With a stateless decoder, invalid UTF-8 sets hasError() and is refused, instead of
        // decoding into replacement characters.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = decoder.decode(utf8);
        if (decoder.hasError())
            return fail(QStringLiteral("string is not UTF-8"));
        return true;
    }

    bool value(QVariant &out, int depth) {
        // This is the same limit Writer applies, so anything encodeValue() accepts also decodes.
        if (depth > MethodCodec::maxDepth)
            return fail(QStringLiteral("nesting too deep"));
        quint8 type;
        if (!byte(type))
            return false;
        switch (type) {
        case tNull:
            out = QVariant();
            return true;
        case tTrue:
        case tFalse:
            out = QVariant(type == tTrue);
            return true;
        case tInt32: {
            qint32 n;
            if (!raw(n))
                return false;
            // tInt32 decodes as int and tInt64 as qlonglong, so a qlonglong 5 comes back as an
            // int.
            out = QVariant(int(n));
            return true;
        }
        case tInt64: {
            qint64 n;
            if (!raw(n))
                return false;
            out = QVariant(qlonglong(n));
            return true;
        }
        case tFloat64: {
            // Padding is skipped without being checked for zeros. The bytes needed to reach
            // alignment must be present, or the message counts as truncated.
            while (m_pos % 8 != 0) {
                quint8 pad;
                if (!byte(pad))
                    return false;
            }
            quint64 bits;
            if (!raw(bits))
                return false;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            out = QVariant(d);
            return true;
        }
        case tString: {
            QString s;
            if (!string(s))
                return false;
            out = QVariant(s);
            return true;
        }
        case tList: {
            quint32 n;
            if (!size(n))
                return false;
            // Every element takes at least one byte: a count beyond the rest is a lie.
            if (!need(n))
                return false;
            // After the need(n) check, the count is no larger than the bytes left, so reserve()
            // cannot be driven to a huge allocation.
            QVariantList list;
            list.reserve(qsizetype(n));
            for (quint32 i = 0; i < n; ++i) {
                QVariant item;
                if (!value(item, depth + 1))
                    return false;
                list.append(item);
            }
            out = list;
            return true;
        }
        case tMap: {
            quint32 n;
            if (!size(n))
                return false;
            // Each pair needs at least two bytes, one type byte for the key and one for the value.
            // With n = 3, six bytes must remain.
            if (!need(qsizetype(n) * 2))
                return false;
            QVariantMap map;
            for (quint32 i = 0; i < n; ++i) {
                QVariant key;
                if (!value(key, depth + 1))
                    return false;
                if (key.typeId() != QMetaType::QString)
                    return fail(QStringLiteral("map key is not a string"));
                QVariant item;
                if (!value(item, depth + 1))
                    return false;
                // A repeated key replaces the earlier value.
                map.insert(key.toString(), item);
            }
            out = map;
            return true;
        }
        default:
            return fail(QStringLiteral("unknown type %1").arg(type));
        }
    }

    // Always returns false, so it can sit inside a && chain. Only the first reason is kept, so a
    // "message is truncated" already recorded is not overwritten.
    bool fail(const QString &why) {
        if (error.isEmpty())
            error = why;
        return false;
    }

private:
    bool need(qsizetype n) {
        // The `n < 0` test guards against a negative count, such as a size multiplied past the
        // range of qsizetype.
        if (n < 0 || m_bytes.size() - m_pos < n)
            return fail(QStringLiteral("message is truncated"));
        return true;
    }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

namespace MethodCodec {

std::optional<QByteArray> encodeValue(const QVariant &value) {
    Writer w;
    if (!w.value(value, 0))
        return std::nullopt;
    return w.bytes;
}

std::optional<QVariant> decodeValue(const QByteArray &bytes, QString *error) {
    Reader r(bytes);
    QVariant v;
    // The buffer must hold exactly one value. In the trailing-bytes case, fail() records the
    // reason and returns false, so the whole condition is true.
    if (!r.value(v, 0) || (!r.atEnd() && !r.fail(QStringLiteral("trailing bytes")))) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return v;
}

// The method name is written as a tString value, so it passes the same decoding as any value. Only
// the arguments can make the encoding fail.
std::optional<QByteArray> encodeMethodCall(const QString &method, const QVariant &arguments) {
    Writer w;
    w.byte(tString);
    w.string(method);
    if (!w.value(arguments, 0))
        return std::nullopt;
    return w.bytes;
}

std::optional<MethodCall> decodeMethodCall(const QByteArray &bytes, QString *error) {
    Reader r(bytes);
    QVariant method;
    QVariant arguments;
    // The name must decode as a string before the arguments are read. Every failure leaves its
    // reason in r.error.
    const bool ok = r.value(method, 0) &&
                    (method.typeId() == QMetaType::QString || r.fail(QStringLiteral("method name is not a string"))) &&
                    r.value(arguments, 0) && (r.atEnd() || r.fail(QStringLiteral("trailing bytes")));
    if (!ok) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return MethodCall{method.toString(), arguments};
}

QByteArray encodeReply(const ChannelReply &reply) {
    Writer w;
    switch (reply.kind) {
    case ChannelReply::Kind::notImplemented:
        // Not implemented becomes an empty array, which decodeReply() maps back to
        // notImplemented().
        return {};
    case ChannelReply::Kind::value:
        w.byte(0);
        if (w.value(reply.value, 0))
            return w.bytes;
        // A value that cannot be encoded is replaced by an error reply. That reply holds only
        // strings, so this recursion ends after one step.
        return encodeReply(ChannelReply::ofError(QStringLiteral("unencodable-reply"),
                                                 QStringLiteral("the reply holds a type the codec does not carry")));
    case ChannelReply::Kind::error:
        w.byte(1);
        w.byte(tString);
        w.string(reply.errorCode);
        // A null message is written as tNull and decodes to an invalid QVariant, whose toString()
        // is null again, so a null message round-trips. The third field, details, is always
        // written as tNull.
        if (reply.errorMessage.isNull()) {
            w.byte(tNull);
        } else {
            w.byte(tString);
            w.string(reply.errorMessage);
        }
        w.byte(tNull);
        return w.bytes;
    }
    return {};
}

ChannelReply decodeReply(const QByteArray &bytes) {
    // An empty buffer stands for not implemented, never for a malformed reply.
    if (bytes.isEmpty())
        return ChannelReply::notImplemented();
    Reader r(bytes);
    const auto malformed = [&r] {
        return ChannelReply::ofError(QStringLiteral("malformed-reply"), r.error);
    };
    quint8 tag = 0;
    if (!r.byte(tag))
        return malformed();
    if (tag == 0) {
        QVariant v;
        if (!r.value(v, 0) || (!r.atEnd() && !r.fail(QStringLiteral("trailing bytes"))))
            return malformed();
        return ChannelReply::ofValue(v);
    }
    if (tag == 1) {
        QVariant code;
        QVariant message;
        QVariant details;
        if (!r.value(code, 0) || !r.value(message, 0) || !r.value(details, 0) ||
            (!r.atEnd() && !r.fail(QStringLiteral("trailing bytes"))))
            return malformed();
        // The message may be tNull, which decodes as an invalid variant, or a string. The details
        // field is read, but its value is not used.
        if (code.typeId() != QMetaType::QString ||
            (message.isValid() && message.typeId() != QMetaType::QString)) {
            r.fail(QStringLiteral("error envelope fields are not strings"));
            return malformed();
        }
        return ChannelReply::ofError(code.toString(), message.toString());
    }
    // Any tag other than 0 or 1 gives a malformed-reply error carrying this reason.
    r.fail(QStringLiteral("unknown envelope %1").arg(tag));
    return malformed();
}

} // namespace MethodCodec
