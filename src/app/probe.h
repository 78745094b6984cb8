#pragma once
// The probe: opens one file with the decoder and turns what it finds into a
// job record, or rejects the file. The texts of the record are read from the
// decoder's summary text (FFDecoder::SummaryText) by the readers below, which
// need no file and are what the information window reads as well.

#include "app/job_list.h"

#include <QImage>
#include <QStringList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

class FFDecoder;

// Probes path with decoder (whatever it held is closed first) and returns
// the filled record, or nullopt when the file is unrecognised: it cannot be
// opened, no video frame decodes, or its duration with milliseconds reads
// "00:00:00.040". The decoder is closed on return in every case. Decoder
// errors and time limits end in nullopt; only out-of-memory escapes as an
// exception. Main thread in the program; it costs an open and two decoded
// frames (the first, and the key frame at or before 10 % of the duration,
// which becomes the thumbnail). The command-line tool shows no thumbnail:
// with ProbeThumbnail::Skip the record is the same with a null Thumbnail,
// for one decoded frame and no seek.
enum class ProbeThumbnail { Make, Skip };
std::optional<TList_item> ProbeFile(FFDecoder& decoder, const QString& path,
                                    ProbeThumbnail thumbnail = ProbeThumbnail::Make);

// ProbeFile for each of `paths` on up to `workers` threads, each with a
// decoder of its own; the records come in the order of `paths`. A run of
// many files spends its first moments here with the other cores idle, and
// the files are independent. Out-of-memory from any probe is rethrown here
// once every worker has stopped. Any thread.
std::vector<std::optional<TList_item>> ProbeFiles(const QStringList& paths, ProbeThumbnail thumbnail, int workers);

// Opens path with decoder and stands it at the start (a stream that cannot
// seek is there after opening); false when the file does not open. The
// editors and the effect dialog open their previews this way.
bool OpenAtStart(FFDecoder& decoder, const QString& path);

// --- Readers of the summary text -------------------------------------------

// The text after the first occurrence of label, up to (not including) the
// first of stops found at most reach characters from the start of label;
// empty when label or a stop is missing. The information window reads its
// fields this way (stops "," and "\r", reach 51; 256 for "File Name: ").
QString SummaryValue(const QString& summary, const QString& label, const QString& stops, int reach = 51);

// The 12 characters of the duration with milliseconds, "HH:MM:SS.mmm".
QString SummaryDurationWithMs(const QString& summary);

// "HH:MM:SS" of the duration; "N/A" when the file does not give one.
QString DurationTextFromSummary(const QString& summary);

// The size after "File Size: ", upper-cased: "12.34 MB", "900 BYTE".
QString FileSizeTextFromSummary(const QString& summary);

// The short codec name after label ("Video: " or "Audio: "); empty when the
// summary has no such line.
QString CodecFromSummary(const QString& summary, const QString& label);

// --- Values of the record ---------------------------------------------------

// The video bit rate in kbit/s for the conversion: the stream's bit rate
// when it lies strictly between 1000 and 5000000 bit/s, else the container's
// from the summary; "1000" when that is not a number from 200 to 5000.
QString VideoBitrateText(const QString& summary, std::int64_t videoBitRate);

// The audio bit rate in kbit/s in shortest form ("128", "127.999"), or "128"
// when there is no audio stream (bit rate -1).
QString AudioBitrateText(std::int64_t audioBitRate);

// num/den with up to three decimals and no trailing zeros: "25", "29.97",
// "23.976", ".5"; empty for a zero or unknown rate.
QString FrameRateText(int num, int den);

// Display aspect (sarNum * width) / (sarDen * height) through a fraction
// with terms of at most 2^20; -1 when the sample aspect is unknown (sarNum
// 0) or the size is not positive.
float AspectRatioOf(int sarNum, int sarDen, int width, int height);

// The frame shrunk to fit 100 x 80 with its proportions kept (never
// enlarged), centred on black; Format_RGB32. A null frame gives a null image.
QImage MakeThumbnail(const QImage& frame);

}  // namespace corvane
