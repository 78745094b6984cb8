// Reading picture files: delays of GIF frames, and the caps that keep a
// huge, sparse or oversized picture from taking the memory.
#include "layers/picture_file.h"
#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cctype>

#include <sys/resource.h>
#include <sys/stat.h>

namespace corvane {
namespace {

// The process's peak resident size in bytes so far.
qint64 PeakBytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// A file of `bytes` whose first bytes are `head` and the rest a hole: it
// costs no disk, but a reader that takes the whole file takes all of it.
void WriteSparse(const QString& path, const QByteArray& head, qint64 bytes) {
    test::WriteFile(path, head);
    if (bytes <= head.size()) return;
    QFile f(path);
    ASSERT_TRUE(f.resize(bytes)) << qPrintable(path);
}

// A picture header that states a huge size over a few bytes of data.
QByteArray HugeGifHeader(int width, int height) {
    QByteArray out("GIF89a");
    test::AppendU16(out, width);
    test::AppendU16(out, height);
    out.append("\x80\0\0", 3);  // global table of 2 colours
    out.append("\0\0\0\xFF\xFF\xFF", 6);
    test::AppendImageDescriptor(out, width, height);
    out.append("\x02\x02\x44\x01\x00", 5);  // clear, end
    out.append('\x3B');
    return out;
}

struct RefusedCase {
    const char* name;
    QByteArray head;
    qint64 size;           // the file's length (a hole after head); 0: head alone
    const char* reason;    // in the error after the file's name
};

class RefusedPicture : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPicture, NamesTheFileAndStaysSmall) {
    const RefusedCase& c = GetParam();
    const QString path = test::ScratchPath(QString::fromLatin1(c.name));
    WriteSparse(path, c.head, c.size);
    const qint64 before = PeakBytes();
    PictureFile file;
    EXPECT_FALSE(file.Read(path, 0).has_value());
    EXPECT_TRUE(file.errorString().startsWith(path + QStringLiteral(": "))) << qPrintable(file.errorString());
    EXPECT_TRUE(file.errorString().contains(QLatin1String(c.reason))) << qPrintable(file.errorString());
    EXPECT_LT(PeakBytes() - before, qint64(64) << 20);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPicture,
    ::testing::Values(
        // 3 GB of which a few hundred bytes are data.
        RefusedCase{"sparse-3g.gif", test::MakeGif(4, 4, {0xFF0000, 0x00FF00}, {5, 9}), qint64(3) << 30,
                    "larger than 512 MB"},
        // Just over the cap.
        RefusedCase{"over-cap.png", QByteArray("\x89PNG\r\n\x1A\n", 8), kMaxPictureFileBytes + 1,
                    "larger than 512 MB"},
        // 40000 x 40000 stated in 40 bytes: 6.4 GB once decoded.
        RefusedCase{"huge-screen.gif", HugeGifHeader(40000, 40000), 0, "40000 x 40000 pixels"}),
    [](const auto& p) {
        std::string name = p.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(PictureFile, SparseGifUnderTheCapReadsItsFramesAndDelaysInLittleMemory) {
    // A hole of 400 MB after the trailer: the frames are all before it.
    const QString path = test::ScratchPath("sparse-400m.gif");
    WriteSparse(path, test::MakeGif(4, 4, {0xFF0000, 0x00FF00, 0x0000FF}, {1, 7, 250}), qint64(400) << 20);
    const qint64 before = PeakBytes();
    PictureFile file;
    const std::vector<int> delays = {1, 7, 250};
    for (int i = 0; i < 3; ++i) {
        const std::optional<PictureFrame> frame = file.Read(path, i);
        ASSERT_TRUE(frame.has_value()) << i << ": " << qPrintable(file.errorString());
        EXPECT_EQ(frame->Delay, delays[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(file.frameCount(), 3);
    EXPECT_TRUE(file.errorString().isEmpty());
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer holds freed blocks back in its quarantine, so the peak
    // says nothing about what the reader keeps there.
    EXPECT_LT(PeakBytes() - before, qint64(64) << 20);
#else
    (void)before;
#endif
}

TEST(PictureFile, DelaysAsTheFileStatesThemIncludingZero) {
    // Qt reports 0 and 1 hundredths as a tenth of a second; the file's own
    // values are kept.
    const QString path = test::ScratchPath("delays.gif");
    const std::vector<int> delays = {0, 1, 2, 65535};
    test::WriteFile(path, test::MakeGif(3, 2, {0x111111, 0x222222, 0x333333, 0x444444}, delays));
    PictureFile file;
    for (int i = 3; i >= 0; --i) {  // backwards: the reader starts again
        const std::optional<PictureFrame> frame = file.Read(path, i);
        ASSERT_TRUE(frame.has_value()) << i;
        EXPECT_EQ(frame->Delay, delays[static_cast<size_t>(i)]) << i;
    }
}

TEST(PictureFile, FifoAndMissingFileAreRefusedWithoutWaiting) {
    const QString fifo = test::ScratchPath("pipe.gif");
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PictureFile file;
    EXPECT_FALSE(file.Read(fifo, 0).has_value());
    EXPECT_EQ(file.errorString(), fifo + QStringLiteral(": not a regular file"));
    const QString missing = test::ScratchPath("missing.png");
    EXPECT_FALSE(file.Read(missing, 0).has_value());
    EXPECT_EQ(file.errorString(), missing + QStringLiteral(": no such file"));
}

}  // namespace
}  // namespace corvane
