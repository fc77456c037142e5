// Build-time tool: turns the CN entries of Tor's GeoIP tables (Debian package tor-geoipdb, data
// from the IPFire location database, CC BY-SA 4.0) into CIDR blocks and writes them into the
// smart-mode core template, so the core needs no geoip data file at run time.
//
// cn_ranges <geoip> <geoip6> <template.in> <output>
#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using u128 = unsigned __int128;

// Both ends are inclusive. 128 bits hold an IPv4 address in the low 32 bits or a whole IPv6
// address, so one type serves both tables.
struct Range {
    u128 low;
    u128 high;
};

std::vector<Range> merge(std::vector<Range> ranges) {
    // After sorting by start, an entry that overlaps or directly follows the last block widens
    // that block: [1,5], [3,4] and [6,9] become [1,9].
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.low < b.low; });
    std::vector<Range> out;
    for (const Range &r : ranges) {
        if (!out.empty() && r.low <= out.back().high + 1) {
            out.back().high = std::max(out.back().high, r.high);
            continue;
        }
        out.push_back(r);
    }
    return out;
}

std::string v4Text(u128 value) {
    // Only the low 32 bits count for IPv4; each byte prints in decimal, most significant first.
    const auto v = std::uint32_t(value);
    return std::to_string(v >> 24) + '.' + std::to_string((v >> 16) & 255) + '.' + std::to_string((v >> 8) & 255) +
           '.' + std::to_string(v & 255);
}

std::string v6Text(u128 value) {
    unsigned char bytes[16];
    // The value is laid out as 16 bytes, most significant first, as inet_ntop expects; it prints
    // the usual compressed form.
    for (int i = 15; i >= 0; --i) {
        bytes[i] = static_cast<unsigned char>(value & 0xff);
        value >>= 8;
    }
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, bytes, text, sizeof text);
    return text;
}

// Splits [low, high] into the fewest aligned blocks.
void toCidrs(const Range &range, int bits, bool v6, std::vector<std::string> &out) {
    u128 low = range.low;
    const u128 high = range.high;
    while (true) {
        // The block grows while the next doubling keeps low aligned, stays within high and does
        // not wrap. The limit size + 1 < 128 keeps the shift below 128 bits.
        int size = 0; // block of 2^size addresses
        while (size < bits && size + 1 < 128) {
            const u128 block = u128(1) << (size + 1);
            if ((low & (block - 1)) != 0 || low + (block - 1) > high || low + (block - 1) < low)
                break;
            ++size;
        }
        out.push_back((v6 ? v6Text(low) : v4Text(low)) + '/' + std::to_string(bits - size));
        const u128 last = low + ((u128(1) << size) - 1);
        // The block has reached high, so the range is fully covered.
        if (last >= high)
            break;
        low = last + 1;
    }
}

bool parseV6(const std::string &text, u128 &out) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1)
        return false;
    out = 0;
    // The bytes of inet_pton come most significant first, so shifting them in gives the address as
    // one number.
    for (unsigned char b : bytes)
        out = (out << 8) | b;
    return true;
}

std::vector<Range> readCn(const std::string &path, bool v6) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cn_ranges: cannot read " << path << " (install tor-geoipdb)\n";
        std::exit(1);
    }
    std::vector<Range> ranges;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto a = line.find(',');
        const auto b = line.find(',', a + 1);
        // Only lines of the form "low,high,CN" are used. The country code must be the whole rest
        // of the line, so other codes and lines with fewer than two commas are skipped.
        if (a == std::string::npos || b == std::string::npos || line.substr(b + 1) != "CN")
            continue;
        Range r{};
        if (v6) {
            if (!parseV6(line.substr(0, a), r.low) || !parseV6(line.substr(a + 1, b - a - 1), r.high))
                continue;
        } else {
            // IPv4 bounds are decimal integers, while IPv6 bounds are address text.
            r.low = std::stoull(line.substr(0, a));
            r.high = std::stoull(line.substr(a + 1, b - a - 1));
        }
        // Entries whose start lies after their end are dropped.
        if (r.low <= r.high)
            ranges.push_back(r);
    }
    return ranges;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::cerr << "usage: cn_ranges <geoip> <geoip6> <template.in> <output>\n";
        return 2;
    }
    std::vector<std::string> cidrs;
    for (const Range &r : merge(readCn(argv[1], false)))
        toCidrs(r, 32, false, cidrs);
    // The IPv4 blocks come first and the IPv6 blocks follow in the same list; the count is kept to
    // check the IPv4 table alone.
    const std::size_t v4Count = cidrs.size();
    for (const Range &r : merge(readCn(argv[2], true)))
        toCidrs(r, 128, true, cidrs);
    // Fewer than 1000 IPv4 blocks is taken as a broken or wrong table and fails the build step
    // before anything is written.
    if (v4Count < 1000) {
        std::cerr << "cn_ranges: only " << v4Count << " IPv4 blocks found; the table looks wrong\n";
        return 1;
    }

    std::ifstream tplIn(argv[3]);
    std::stringstream tpl;
    tpl << tplIn.rdbuf();
    std::string text = tpl.str();
    std::string list;
    for (std::size_t i = 0; i < cidrs.size(); ++i) {
        if (i)
            list += ",\n";
        // Each block becomes a quoted JSON string on its own line, indented ten spaces, with
        // commas between entries and none after the last.
        list += "          \"" + cidrs[i] + '"';
    }
    const std::string mark = "@CN_IP_LIST@";
    const auto at = text.find(mark);
    if (at == std::string::npos) {
        std::cerr << "cn_ranges: " << argv[3] << " has no " << mark << '\n';
        return 1;
    }
    // Only the first occurrence of the mark is replaced.
    text.replace(at, mark.size(), list);
    std::ofstream out(argv[4]);
    out << text;
    // The status is 1 if the output could not be opened or written.
    return out ? 0 : 1;
}
