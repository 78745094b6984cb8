#pragma once
// Small fixtures for the layer tests: flat frames, pixel access, scratch
// files and a minimal GIF writer (flat frames with chosen delays).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace corvane::test {

inline QImage FlatFrame(int width, int height, uint32_t rgb) {
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(0xFF000000u | rgb);
    return frame;
}

inline uint32_t Rgb(const QImage& image, int x, int y) {
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x] & 0x00FFFFFFu;
}

inline int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// A file in a scratch folder of the build tree that belongs to the running
// test alone, so that tests run in parallel never share a file.
inline QString ScratchPath(const QString& name) {
    QString dir = qEnvironmentVariable("CORVANE_TEST_TMP");
    if (dir.isEmpty()) dir = QDir::tempPath();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString owner = test ? QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                       QLatin1String(test->name()))
                         : QStringLiteral("shared");
    owner.replace(QLatin1Char('/'), QLatin1Char('_'));
    dir += QStringLiteral("/layers/") + owner;
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Appends v as two bytes, low first, as GIF numbers are stored.
inline void AppendU16(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

// Appends an image descriptor of a whole-screen frame without a colour
// table of its own.
inline void AppendImageDescriptor(QByteArray& out, int width, int height) {
    out.append('\x2C');
    for (int v : {0, 0, width, height}) AppendU16(out, v);
    out.append('\0');
}

// A GIF of `colors.size()` frames, frame i filled with colors[i] (0xRRGGBB,
// at most 16 distinct frames) and shown for delays[i] hundredths.

inline QByteArray MakeGif(int width, int height, const std::vector<uint32_t>& colors, const std::vector<int>& delays) {
    QByteArray out("GIF89a");
    auto u16 = [&out](int v) { AppendU16(out, v); };
    u16(width);
    u16(height);
    out.append(static_cast<char>(0xF3));  // global table of 16 colours
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = i < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(i)] : 0;
        out.append(static_cast<char>((c >> 16) & 0xFF));
        out.append(static_cast<char>((c >> 8) & 0xFF));
        out.append(static_cast<char>(c & 0xFF));
    }
    for (size_t f = 0; f < colors.size(); ++f) {
        out.append("\x21\xF9\x04\x04", 4);  // graphic control: do not dispose
        u16(delays[f]);
        out.append('\0');
        out.append('\0');
        AppendImageDescriptor(out, width, height);
        out.append('\x04');  // LZW minimum code size 4: codes of 5 bits
        // Literal codes only, with a clear code often enough that the code
        // table never grows past 5 bits.
        std::vector<uint8_t> data;
        uint32_t bits = 0;
        int count = 0;
        auto putCode = [&](uint32_t code) {
            bits |= code << count;
            count += 5;
            while (count >= 8) {
                data.push_back(static_cast<uint8_t>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        const int pixels = width * height;
        for (int p = 0; p < pixels; ++p) {
            if (p % 8 == 0) putCode(16);
            putCode(static_cast<uint32_t>(f));
        }
        putCode(17);
        if (count > 0) data.push_back(static_cast<uint8_t>(bits & 0xFF));
        for (size_t i = 0; i < data.size(); i += 255) {
            const size_t n = std::min<size_t>(255, data.size() - i);
            out.append(static_cast<char>(n));
            out.append(reinterpret_cast<const char*>(data.data() + i), static_cast<qsizetype>(n));
        }
        out.append('\0');
    }
    out.append('\x3B');
    return out;
}

}  // namespace corvane::test
