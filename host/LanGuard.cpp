/*
 * Works out the address ranges behind LAN access: the fixed LAN ranges, everything outside them as
 * CIDR blocks, and the addresses of this machine. Each address is held as 128 bits, most
 * significant first, and IPv4 uses only the first 32. complement() starts from the whole space
 * (length 0) and splits blocks recursively against the LAN ranges. outsideLanSources() runs that
 * split once per process and caches the result in a function-local static.
 */
#include "host/LanGuard.h"

#include <QNetworkInterface>
#include <array>

namespace {

using Bits = std::array<quint8, 16>;

struct Block {
    Bits bits{};
    int length = 0;
};

// Bit 0 is the top bit of byte 0. For example, i = 9 reads bit 6 of bytes[1], mask 0x40.
bool bit(const Bits &bits, int i) {
    return (bits[size_t(i / 8)] >> (7 - i % 8)) & 1;
}

void setBit(Bits &bits, int i) {
    bits[size_t(i / 8)] |= quint8(1 << (7 - i % 8));
}

/// Whether the first `length` bits of a and b agree.
bool samePrefix(const Bits &a, const Bits &b, int length) {
    for (int i = 0; i < length; ++i)
        if (bit(a, i) != bit(b, i))
            return false;
    return true;
}

// An IPv4 address fills bytes 0 to 3, most significant byte first, and the other bytes stay zero,
// so bit() sees the same prefix order for both families.
Block blockOf(const QString &cidr) {
    const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(cidr);
    Block block{{}, subnet.second};
    if (subnet.first.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = subnet.first.toIPv4Address();
        for (int i = 0; i < 4; ++i)
            block.bits[size_t(i)] = quint8(v4 >> (24 - 8 * i));
    } else {
        const Q_IPV6ADDR v6 = subnet.first.toIPv6Address();
        for (int i = 0; i < 16; ++i)
            block.bits[size_t(i)] = v6[i];
    }
    return block;
}

// Only bytes 0 to 3 count for IPv4, which matches how blockOf() fills them.
QString textOf(const Block &block, bool v4) {
    QHostAddress address;
    if (v4) {
        address.setAddress(quint32(block.bits[0]) << 24 | quint32(block.bits[1]) << 16 | quint32(block.bits[2]) << 8 |
                           block.bits[3]);
    } else {
        Q_IPV6ADDR v6;
        for (int i = 0; i < 16; ++i)
            v6[i] = block.bits[size_t(i)];
        address.setAddress(v6);
    }
    return address.toString() + QLatin1Char('/') + QString::number(block.length);
}

/// The blocks of the whole address space outside `inside`: a block that meets none of
/// them is taken whole, one that lies within one is left out, any other is halved.
void complement(const Block &block, const QList<Block> &inside, QList<Block> &out) {
    bool meets = false;
    for (const Block &in : inside) {
        const int common = std::min(block.length, in.length);
        if (!samePrefix(block.bits, in.bits, common))
            continue;
        if (in.length <= block.length)
            return; // within `in`
        meets = true;
    }
    if (!meets) {
        out << block;
        return;
    }
    // The halves share the parent's prefix, and `high` also sets the next bit. Recursion stops at
    // the longest LAN prefix it must separate, which is 128 for ::1.
    Block low{block.bits, block.length + 1};
    Block high = low;
    setBit(high.bits, block.length);
    complement(low, inside, out);
    complement(high, inside, out);
}

const QStringList &lanV4() {
    static const QStringList ranges{QStringLiteral("127.0.0.0/8"), QStringLiteral("10.0.0.0/8"),
                                    QStringLiteral("172.16.0.0/12"), QStringLiteral("192.168.0.0/16"),
                                    QStringLiteral("169.254.0.0/16")};
    return ranges;
}

const QStringList &lanV6() {
    static const QStringList ranges{QStringLiteral("::1/128"), QStringLiteral("fc00::/7"),
                                    QStringLiteral("fe80::/10")};
    return ranges;
}

QStringList outside(const QStringList &ranges, int width) {
    QList<Block> inside;
    for (const QString &range : ranges)
        inside << blockOf(range);
    QList<Block> blocks;
    // Each family is split from a zeroed /0 block, which covers its whole space.
    complement(Block{}, inside, blocks);
    QStringList texts;
    for (const Block &block : std::as_const(blocks))
        texts << textOf(block, width == 32);
    return texts;
}

} // namespace

namespace LanGuard {

QStringList lanSources() {
    return lanV4() + lanV6();
}

QStringList outsideLanSources() {
    // The IPv4 blocks come first, then the IPv6 ones.
    static const QStringList blocks = outside(lanV4(), 32) + outside(lanV6(), 128);
    return blocks;
}

QStringList thisMachine(const QList<QHostAddress> &interfaceAddresses) {
    // Connecting to an unspecified address reaches this machine too.
    QStringList addresses{QStringLiteral("0.0.0.0/8"), QStringLiteral("127.0.0.0/8"), QStringLiteral("::/128"),
                          QStringLiteral("::1/128")};
    for (QHostAddress address : interfaceAddresses) {
        // Dropping the scope makes "fe80::1%eth0" print as "fe80::1", so the same address seen on
        // two interfaces is listed once.
        address.setScopeId(QString());
        bool isV4 = false;
        const quint32 v4 = address.toIPv4Address(&isV4);
        if (isV4)
            address.setAddress(v4);
        if (address.isNull() || address.isLoopback())
            continue;
        const QString text = address.toString();
        if (!addresses.contains(text))
            addresses << text;
    }
    return addresses;
}

QStringList thisMachineNow() {
    return thisMachine(QNetworkInterface::allAddresses());
}

} // namespace LanGuard
