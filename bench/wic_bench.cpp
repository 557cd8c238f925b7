// Decoding and resampling a 4000 x 3000 JPEG through the imaging codec, against Qt's plain decode
// followed by one smooth QImage::scaled to the same size.
#include "TBitmap.h"
#include "Usr_wic.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Each benchmark that scales takes the 4000 x 3000 source down to 1000 x 750, a factor of 0.25 on
// both axes, so the aspect ratio is kept.
constexpr int SourceWidth = 4000;
constexpr int SourceHeight = 3000;
constexpr int TargetWidth = 1000;
constexpr int TargetHeight = 750;

// Points at the QTemporaryDir owned by main, so it is valid only while main's scope lives; every
// path below goes through it.
QTemporaryDir* Folder = nullptr;

QString JpegPath()
{
    return Folder->filePath(QStringLiteral("bench.jpg"));
}

/** A photo-like picture: smooth ramps with some fine detail, saved once at start. */
bool WriteSourceJpeg()
{
    // Red and green ramp across x and y, and blue is an XOR pattern; at x = 2000, y = 1500 that
    // gives red 127, green 127 and blue (285 ^ 300) & 0xff = 49.
    QImage image(SourceWidth, SourceHeight, QImage::Format_RGB32);
    for (int y = 0; y < SourceHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < SourceWidth; ++x)
            row[x] = qRgb(x * 255 / SourceWidth, y * 255 / SourceHeight, ((x / 7) ^ (y / 5)) & 0xff);
    }
    QImageWriter writer(JpegPath(), "jpeg");
    // The result of write goes back to main, which exits with failure before any benchmark runs.
    writer.setQuality(90);
    return writer.write(image);
}

void CodecLoadAndScale(benchmark::State& state)
{
    // range(0) is one of the wip modes registered for this benchmark, passed unchanged to
    // ScaleWicBitmap.
    const int mode = int(state.range(0));
    for (auto _ : state) {
        TBitmap picture, scaled;
        // Each iteration decodes the file anew, so the time covers reading, decoding and
        // resampling together; if either step fails, the run is marked skipped and the loop ends.
        if (!LoadWicFile(JpegPath(), picture, wpkPreview)
            || !ScaleWicBitmap(picture, scaled, 0.0f, TargetWidth, TargetHeight, mode)) {
            state.SkipWithError("decode or scale failed");
            break;
        }
        // This keeps the compiler from dropping the scaled pixels as unused work.
        benchmark::DoNotOptimize(scaled.Image.constBits());
    }
}

/** Decoding alone: Qt's plain read against LoadWicFile with its 24-bit conversion. */
void QtReadOnly(benchmark::State& state)
{
    for (auto _ : state) {
        // A new reader per iteration opens the file again, as the codec benchmarks do by path.
        QImageReader reader(JpegPath());
        const QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void CodecLoadOnly(benchmark::State& state)
{
    for (auto _ : state) {
        TBitmap picture;
        LoadWicFile(JpegPath(), picture, wpkFrame);
        benchmark::DoNotOptimize(picture.Image.constBits());
    }
}

/** The resampling alone, on a picture decoded once. */
void CodecScaleOnly(benchmark::State& state)
{
    // The picture is decoded once outside the timed loop, so only ScaleWicBitmap is measured; a
    // fresh scaled bitmap each iteration keeps no output buffer between runs.
    TBitmap picture;
    if (!LoadWicFile(JpegPath(), picture, wpkFrame)) {
        state.SkipWithError("decode failed");
        return;
    }
    for (auto _ : state) {
        TBitmap scaled;
        ScaleWicBitmap(picture, scaled, 0.0f, TargetWidth, TargetHeight, int(state.range(0)));
        benchmark::DoNotOptimize(scaled.Image.constBits());
    }
}

void QtReadAndScaled(benchmark::State& state)
{
    for (auto _ : state) {
        QImageReader reader(JpegPath());
        const QImage image = reader.read();
        // IgnoreAspectRatio forces exactly 1000 x 750, which here equals the source ratio anyway;
        // a failed read gives a null image, so scaled is null too.
        const QImage scaled = image.scaled(TargetWidth, TargetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(scaled.constBits());
    }
}

/** A 35-byte GIF whose frame claims 8193 x 15872 pixels on an empty screen: refused from its header. */
void CodecRefusesHostileGif(benchmark::State& state)
{
    // The explicit size 35 is needed because the literal holds NUL bytes, which would otherwise
    // end the array early.
    QByteArray gif("GIF89a\0\0\0\0\x80\0\0\xff\0\0\0\0\xff,\0\0\0\0\x01\x20\x00\x3e\0\x02\x02\x44\x01\0;", 35);
    for (auto _ : state) {
        TBitmap picture;
        // A successful load is the error case here: the loop times how fast the loader refuses the
        // stream.
        if (LoadWicStream(gif, picture, GUID_ContainerFormatGif)) {
            state.SkipWithError("the hostile GIF was decoded");
            break;
        }
    }
}

/** A 2000 x 1500 HD Photo decoded in the child process, and the same picture as PNG in-process. */
void DecodeHdPhotoInChild(benchmark::State& state)
{
    const bool hdPhoto = state.range(0) != 0;
    // The pattern repeats every 256 pixels; filling it pixel by pixel is slow but stays outside
    // the timed loop.
    QImage source(2000, 1500, QImage::Format_BGR888);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x ^ y) & 0xff));
    TBitmap bitmap;
    bitmap.Image = source;
    const QString path = Folder->filePath(hdPhoto ? QStringLiteral("bench.hdp") : QStringLiteral("bench.png"));
    // Arg 1 and Arg 0 differ only in the suffix, .hdp or .png, of the file the same bitmap is
    // written to and then read back.
    if (!SaveWicFile(path, bitmap, 90, 0, 0)) {
        state.SkipWithError("encode failed");
        return;
    }
    for (auto _ : state) {
        TBitmap picture;
        if (!LoadWicFile(path, picture, wpkFrame)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(picture.Image.constBits());
    }
}

} // namespace

BENCHMARK(CodecRefusesHostileGif)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeHdPhotoInChild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(QtReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(CodecLoadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(QtReadAndScaled)->Unit(benchmark::kMillisecond);
// Both scaling benchmarks run once per interpolation mode, four variants each.
BENCHMARK(CodecScaleOnly)->Arg(wipNearest)->Arg(wipLinear)->Arg(wipCubic)->Arg(wipFant)->Unit(benchmark::kMillisecond);
BENCHMARK(CodecLoadAndScale)->Arg(wipNearest)->Arg(wipLinear)->Arg(wipCubic)->Arg(wipFant)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // This must be set before the application object is built, because the platform is chosen at
    // construction; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    Folder = &folder;
    if (!folder.isValid() || !WriteSourceJpeg()) return EXIT_FAILURE;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
