#include "Usr_wic.h"

#include "TBitmap.h"
#include "Usr_wic_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

// A separable resampler: each output pixel is a weighted sum of a run of source pixels, first
// down the columns (one output row at a time), then along that filtered row. The four modes
// differ only in the weights of one axis.

namespace {

/** The source run and weights of every output position along one axis. */
struct TAxisFilter {
    std::vector<int> First;     // first source index of each output position
    std::vector<int> Count;     // number of source pixels it takes
    std::vector<int> Offset;    // start of its weights in Weights
    std::vector<float> Weights; // normalised to a sum of 1 per output position
};

float LinearKernel(float x)
{
    x = std::fabs(x);
    return x < 1.0f ? 1.0f - x : 0.0f;
}

/** Catmull-Rom cubic (a = -0.5). */
float CubicKernel(float x)
{
    constexpr float a = -0.5f;
    x = std::fabs(x);
    if (x < 1.0f) return ((a + 2.0f) * x - (a + 3.0f)) * x * x + 1.0f;
    if (x < 2.0f) return ((a * x - 5.0f * a) * x + 8.0f * a) * x - 4.0f * a;
    return 0.0f;
}

/** Appends the weights of one output position, folding taps outside the source onto its edges. */
void AddRun(TAxisFilter& filter, int srcLen, int lo, std::vector<float>& taps)
{
    float sum = 0.0f;
    for (float w : taps) sum += w;
    const int first = std::clamp(lo, 0, srcLen - 1);
    const int last = std::clamp(lo + int(taps.size()) - 1, 0, srcLen - 1);
    const int count = last - first + 1;
    const size_t offset = filter.Weights.size();
    filter.Weights.resize(offset + count, 0.0f);
    for (int k = 0; k < int(taps.size()); ++k) {
        const int j = std::clamp(lo + k, 0, srcLen - 1);
        filter.Weights[offset + (j - first)] += sum != 0.0f ? taps[k] / sum : (k == 0 ? 1.0f : 0.0f);
    }
    filter.First.push_back(first);
    filter.Count.push_back(count);
    filter.Offset.push_back(int(offset));
}

TAxisFilter BuildAxisFilter(int srcLen, int dstLen, int mode)
{
    TAxisFilter filter;
    const double scale = double(srcLen) / dstLen; // source pixels per output pixel
    std::vector<float> taps;
    for (int i = 0; i < dstLen; ++i) {
        taps.clear();
        int lo = 0;
        if (mode == wipFant) {
            // Area averaging: each source pixel weighs what it covers of the output pixel's span.
            const double s0 = i * scale;
            const double s1 = (i + 1) * scale;
            lo = int(std::floor(s0));
            for (int j = lo; j < s1; ++j)
                taps.push_back(float(std::min<double>(s1, j + 1) - std::max<double>(s0, j)));
        } else if (mode == wipLinear || mode == wipCubic) {
            // Widen the kernel when shrinking so that every source pixel contributes.
            const double widen = std::max(1.0, scale);
            const double support = (mode == wipLinear ? 1.0 : 2.0) * widen;
            const double centre = (i + 0.5) * scale - 0.5;
            lo = int(std::floor(centre - support)) + 1;
            const int hi = int(std::ceil(centre + support)) - 1;
            for (int j = lo; j <= hi; ++j) {
                const float x = float((j - centre) / widen);
                taps.push_back(mode == wipLinear ? LinearKernel(x) : CubicKernel(x));
            }
            if (taps.empty()) taps.push_back(1.0f);
        } else {
            lo = std::min(int((i + 0.5) * scale), srcLen - 1);
            taps.push_back(1.0f);
        }
        AddRun(filter, srcLen, lo, taps);
    }
    return filter;
}

inline uchar ToByte(float v)
{
    return uchar(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

void ResampleNearest(const QImage& src, QImage& dst)
{
    const TAxisFilter fx = BuildAxisFilter(src.width(), dst.width(), wipNearest);
    const TAxisFilter fy = BuildAxisFilter(src.height(), dst.height(), wipNearest);
    const int width = dst.width();
    const int height = dst.height();
    for (int y = 0; y < height; ++y) {
        const uchar* in = src.constScanLine(fy.First[y]);
        uchar* out = dst.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = in + fx.First[x] * 3;
            out[x * 3] = p[0];
            out[x * 3 + 1] = p[1];
            out[x * 3 + 2] = p[2];
        }
    }
}

void ResampleFiltered(const QImage& src, QImage& dst, int mode)
{
    const TAxisFilter fx = BuildAxisFilter(src.width(), dst.width(), mode);
    const TAxisFilter fy = BuildAxisFilter(src.height(), dst.height(), mode);
    const int rowLen = src.width() * 3;
    std::vector<float> column(rowLen);
    const int width = dst.width();
    const int height = dst.height();
    for (int y = 0; y < height; ++y) {
        // Down the columns: one source-wide row of the weighted source rows.
        std::fill(column.begin(), column.end(), 0.0f);
        const float* wy = fy.Weights.data() + fy.Offset[y];
        for (int k = 0; k < fy.Count[y]; ++k) {
            const uchar* in = src.constScanLine(fy.First[y] + k);
            const float w = wy[k];
            float* acc = column.data();
            for (int i = 0; i < rowLen; ++i) acc[i] += w * float(in[i]);
        }
        // Along the row.
        uchar* out = dst.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const float* wx = fx.Weights.data() + fx.Offset[x];
            const float* p = column.data() + fx.First[x] * 3;
            float b = 0.0f, g = 0.0f, r = 0.0f;
            for (int k = 0; k < fx.Count[x]; ++k, p += 3) {
                b += wx[k] * p[0];
                g += wx[k] * p[1];
                r += wx[k] * p[2];
            }
            out[x * 3] = ToByte(b);
            out[x * 3 + 1] = ToByte(g);
            out[x * 3 + 2] = ToByte(r);
        }
    }
}

} // namespace

bool ScaleWicBitmap(TBitmap& source, TBitmap& target, float scale, int width, int height, int mode)
{
    if (!(scale > 0.0f) && (width == 0 || height == 0)) return false;
    try {
        if (source.Image.format() != QImage::Format_BGR888) {
            if (source.Image.isNull()) return false;
            QImage converted = WicPrivate::ToBgr888(source.Image);
            if (converted.isNull()) return false;
            source.Image = std::move(converted);
        }
        const QImage& src = source.Image;
        if (src.isNull()) return false;
        if (scale > 0.0f) {
            // Truncation toward zero, in double so that large factors cannot overflow an int.
            const double w = std::trunc(double(scale) * src.width());
            const double h = std::trunc(double(scale) * src.height());
            if (w > INT_MAX || h > INT_MAX) return false;
            width = int(w);
            height = int(h);
        }
        if (width <= 0 || height <= 0 || !WicPrivate::FitsWicLimit(width, height)) return false;
        QImage dst(width, height, QImage::Format_BGR888);
        if (dst.isNull()) return false;
        if (mode == wipLinear || mode == wipCubic || mode == wipFant)
            ResampleFiltered(src, dst, mode);
        else
            ResampleNearest(src, dst);
        target.Image = std::move(dst);
        return true;
    } catch (...) {
        return false;
    }
}
