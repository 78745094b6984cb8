#pragma once
// Builds the decoder's summary text of an opened file (see
// FFDecoder::SummaryText). Internal to src/media.

#include <QString>

#include <cstdint>

struct AVFormatContext;

namespace corvane::detail {

QString BuildSummary(const AVFormatContext& input, const QString& path, std::int64_t fileSize);

}  // namespace corvane::detail
