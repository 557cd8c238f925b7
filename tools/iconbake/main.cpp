// Renders the program's SVG icons at the sizes its first screen asks for and writes them as a C++
// source: premultiplied ARGB32 pixels, shown without parsing or decoding anything at start-up.
//
//   iconbake OUTPUT.cpp PREFIX --sizes 16,20 a.svg b.svg --sizes 16,18 c.svg
//
// Each picture is made as Qt's SVG icon engine makes it: the document's default size scaled into
// the asked size, keeping its aspect, on a transparent premultiplied image.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

struct TBaked {
    QString Name;
    QSize Asked;
    QImage Image;
};

bool ParseSizes(const QString& text, QList<int>& sizes)
{
    sizes.clear();
    for (const QString& word : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int size = word.toInt(&ok);
        if (!ok || size <= 0 || size > 1024) return false;
        sizes.append(size);
    }
    return !sizes.isEmpty();
}

bool Render(const QString& file, int size, QImage& image)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) return false;
    QSize actual = renderer.defaultSize();
    if (!actual.isNull()) actual.scale(QSize(size, size), Qt::KeepAspectRatio);
    if (actual.isEmpty()) return false;
    image = QImage(actual, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    renderer.render(&painter);
    return true;
}

QString Source(const QList<TBaked>& baked)
{
    QString text;
    QTextStream out(&text);
    out << "// Made by tools/iconbake from the SVG files; every build makes it again.\n"
           "#include \"LazyIconPixels.h\"\n\n"
           "namespace {\n\n";
    for (int i = 0; i < baked.size(); ++i) {
        const QImage& image = baked[i].Image;
        out << "alignas(16) const quint32 Pixels" << i << "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((y * image.width() + x) % 8 == 0) out << "\n   ";
                out << " 0x" << QString::number(line[x], 16).rightJustified(8, QLatin1Char('0')) << ',';
            }
        }
        out << "\n};\n";
    }
    out << "\n} // namespace\n\n"
           "const TIconPixels IconPixelsTable[] = {\n";
    for (int i = 0; i < baked.size(); ++i) {
        const TBaked& b = baked[i];
        out << "    {\"" << b.Name << "\", " << b.Asked.width() << ", " << b.Asked.height() << ", "
            << b.Image.width() << ", " << b.Image.height() << ", Pixels" << i << "},\n";
    }
    out << "};\n\nconst int IconPixelsTableSize = " << baked.size() << ";\n";
    return text;
}

/** Passes Qt's messages on (an SVG feature it cannot draw, say), but not its note that no runtime folder is set. */
void PassMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths:"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "iconbake: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Only a platform for the painter's fonts is needed; the tool runs where no display is.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(PassMessage);
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) return Fail(QStringLiteral("usage: iconbake OUTPUT.cpp PREFIX --sizes N,N FILE..."));

    const QString output = args[0];
    const QString prefix = args[1];
    QList<int> sizes;
    QList<TBaked> baked;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes")) {
            if (++i >= args.size() || !ParseSizes(args[i], sizes)) return Fail(QStringLiteral("bad --sizes"));
            continue;
        }
        if (sizes.isEmpty()) return Fail(QStringLiteral("--sizes must come before the files"));
        const QString name = prefix + QFileInfo(args[i]).fileName();
        for (const int size : sizes) {
            QImage image;
            if (!Render(args[i], size, image)) return Fail(QStringLiteral("cannot render ") + args[i]);
            baked.append({name, QSize(size, size), image});
        }
    }

    // The smaller sizes first: the tool bars' pictures lie together.
    std::stable_sort(baked.begin(), baked.end(),
                     [](const TBaked& a, const TBaked& b) { return a.Asked.width() < b.Asked.width(); });

    const QByteArray text = Source(baked).toUtf8();
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        return Fail(QStringLiteral("cannot write ") + output);
    return 0;
}
