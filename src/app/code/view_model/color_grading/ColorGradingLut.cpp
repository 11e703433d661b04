// .cube files to the camera's 9x9x9 table: three planes (red x1023, green x4095,
// blue x1023) of 729 little-endian 16-bit samples, sample r + 9g + 81b.
#include "ColorGradingVM.h"

#include <QDebug>
#include <QFile>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Fields are separated by runs of white space (space, tab, vertical tab, form feed,
// carriage return), as the regular expression \s+ splits them.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// Up to `max` fields into `out`; answers how many there are (counting past `max` only
// as far as max + 1).
int splitFields(std::string_view s, std::string_view* out, int max)
{
    int count = 0;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i >= s.size())
            break;
        const size_t start = i;
        while (i < s.size() && !isSpace(s[i]))
            ++i;
        if (count < max)
            out[count] = s.substr(start, i - start);
        if (++count > max)
            break;
    }
    return count;
}

// A single-precision number; a field that is no number (or not wholly one) reads 0.
float toFloat(std::string_view f)
{
    if (!f.empty() && f.front() == '+')
        f.remove_prefix(1);
    float v = 0.f;
    const auto [ptr, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
    if (ec != std::errc() || ptr != f.data() + f.size())
        return 0.f;
    return v;
}

// Scaled and truncated; outputs outside 0..1 are held to the plane's range, so an
// over- or undershooting table never wraps.
quint16 sample(float value, float scale)
{
    float v = value * scale;
    if (!(v > 0.f))
        return 0;
    if (v >= scale)
        return quint16(scale);
    return quint16(qint32(v));
}

void put(QByteArray& out, int plane, int index, quint16 v)
{
    const int at = plane * 1458 + 2 * index;
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
}

}  // namespace

QByteArray ColorGradingVM::parseCubeToLut3d(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCritical().noquote() << "[ColorGradingVM] open cube failed:" << path;
        return {};
    }
    qint64 n = 0;
    qint64 cube = 0;
    std::vector<float> rs, gs, bs;
    const QByteArray text = file.readAll();
    const char* p = text.constData();
    const char* const end = p + text.size();
    std::string_view fields[3];
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        std::string_view line = trim(std::string_view(p, size_t(eol - p)));
        p = eol == end ? end : eol + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (startsWithNoCase(line, "LUT_3D_SIZE")) {
            const int count = splitFields(line, fields, 2);
            bool ok = false;
            const int v = count > 1 ? QByteArray(fields[1].data(), qsizetype(fields[1].size())).toInt(&ok, 10) : 0;
            n = ok ? v : 0;
            cube = n <= 0 ? 0 : n <= 2097151 ? n * n * n : std::numeric_limits<qint64>::max();
            continue;
        }
        if (line.starts_with("DOMAIN_MIN") || line.starts_with("DOMAIN_MAX") || line.starts_with("TITLE"))
            continue;
        if (splitFields(line, fields, 3) < 3)
            continue;
        rs.push_back(toFloat(fields[0]));
        gs.push_back(toFloat(fields[1]));
        bs.push_back(toFloat(fields[2]));
    }
    file.close();
    // The row count is checked against the full cube, so a size whose cube passes 32 bits
    // never meets a short table.
    if (n <= 0 || qint64(rs.size()) != cube)
        return {};

    QByteArray out(kLutPayloadSize, '\0');
    if (n == 9) {
        for (int i = 0; i < 729; ++i) {
            put(out, 0, i, sample(rs[i], 1023.f));
            put(out, 1, i, sample(gs[i], 4095.f));
            put(out, 2, i, sample(bs[i], 1023.f));
        }
        return out;
    }
    const int size = int(n);
    const float t = float(size - 1) * 0.125f;
    int lo[9], hi[9];
    float frac[9];
    for (int u = 0; u < 9; ++u) {
        const float x = float(u) * t;
        lo[u] = int(x);
        frac[u] = x - float(lo[u]);
        hi[u] = std::min(lo[u] + 1, size - 1);
    }
    auto row = [size](int i, int j, int k) { return size_t(i) + size_t(size) * (size_t(j) + size_t(size) * k); };
    const std::vector<float>* planes[3] = {&rs, &gs, &bs};
    const float scales[3] = {1023.f, 4095.f, 1023.f};
    for (int w = 0; w < 9; ++w) {
        for (int v = 0; v < 9; ++v) {
            for (int u = 0; u < 9; ++u) {
                const int i0 = lo[u], i1 = hi[u], j0 = lo[v], j1 = hi[v], k0 = lo[w], k1 = hi[w];
                const float fr = frac[u], fg = frac[v], fb = frac[w];
                const float wr0 = 1.f - fr, wg0 = 1.f - fg, wb0 = 1.f - fb;
                const size_t c[8] = {row(i0, j0, k0), row(i1, j0, k0), row(i0, j1, k0), row(i0, j0, k1),
                                     row(i1, j1, k0), row(i1, j0, k1), row(i0, j1, k1), row(i1, j1, k1)};
                const float wr[8] = {wr0, fr, wr0, wr0, fr, fr, wr0, fr};
                const float wg[8] = {wg0, wg0, fg, wg0, fg, wg0, fg, fg};
                const float wb[8] = {wb0, wb0, wb0, fb, wb0, fb, fb, fb};
                for (int p = 0; p < 3; ++p) {
                    const std::vector<float>& comp = *planes[p];
                    float sum = 0.f;
                    for (int q = 0; q < 8; ++q)
                        sum += comp[c[q]] * wr[q] * wg[q] * wb[q];
                    put(out, p, u + 9 * v + 81 * w, sample(sum, scales[p]));
                }
            }
        }
    }
    return out;
}
