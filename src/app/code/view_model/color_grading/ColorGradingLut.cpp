// .cube files to the camera's 9x9x9 table: three planes (red x1023, green x4095,
// blue x1023) of 729 little-endian 16-bit samples, sample r + 9g + 81b.
#include "ColorGradingVM.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const QRegularExpression& whiteSpace()
{
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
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
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1String("LUT_3D_SIZE"), Qt::CaseInsensitive)) {
            const QStringList f = t.split(whiteSpace(), Qt::SkipEmptyParts);
            bool ok = false;
            const int v = f.size() > 1 ? f[1].toInt(&ok, 10) : 0;
            n = ok ? v : 0;
            cube = n <= 0 ? 0 : n <= 2097151 ? n * n * n : std::numeric_limits<qint64>::max();
            continue;
        }
        if (t.startsWith(QLatin1String("DOMAIN_MIN")) || t.startsWith(QLatin1String("DOMAIN_MAX")) ||
            t.startsWith(QLatin1String("TITLE")))
            continue;
        const QStringList f = t.split(whiteSpace(), Qt::SkipEmptyParts);
        if (f.size() < 3)
            continue;
        rs.push_back(f[0].toFloat());
        gs.push_back(f[1].toFloat());
        bs.push_back(f[2].toFloat());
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
