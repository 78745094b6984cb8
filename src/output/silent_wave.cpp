/*
 * Writes a WAV of constant non-zero samples through the encoder. The wave input adapter pulls its
 * data from WIAReadWaveData. MakeSilentWave registers one task whose output length is cut by "-t".
 * The encoder's terminated signal clears the busy flag and emits generated.
 */
#include "output/silent_wave.h"

namespace corvane {

SilentWaveGenerator::SilentWaveGenerator(QObject* parent) : QObject(parent) {
    WIA.SetReader(&SilentWaveGenerator::WIAReadWaveData);
    connect(&FFEncoder1, &FFEncoder::terminated, this, &SilentWaveGenerator::FFEncoder1Terminate);
}

bool SilentWaveGenerator::MakeSilentWave(const QString& fileName, const QString& seconds) {
    FFEncoder1.ClearTasks();
    busy_ = false;
    TInputOptions input;
    input.FileName = WIA.Identifier();
    input.Options = QStringLiteral("-f waveinput -ar 44100 -ac 2 -sample_fmt s16");
    const int task = FFEncoder1.AddTask(WIA.Identifier(), input);
    if (task < 0) {
        lastError_ = FFEncoder1.LastErrorMessage();
        return false;
    }
    TOutputOptions output;
    output.FileName = fileName;
    output.Options = QStringLiteral("-t ") + seconds;
    if (FFEncoder1.SetOutput(task, fileName, output) < 0) {
        lastError_ = FFEncoder1.LastErrorMessage();
        FFEncoder1.RemoveTask(task);
        return false;
    }
    // Raised before the start, because FFEncoder1Terminate drops any end that arrives while busy_
    // is false.
    busy_ = true;
    lastError_.clear();
    if (!FFEncoder1.StartTask(1)) {
        busy_ = false;
        lastError_ = FFEncoder1.LastErrorMessage();
        return false;
    }
    return true;
}

int SilentWaveGenerator::WIAReadWaveData(std::int64_t /*readCounter*/, std::uint8_t* buffer, int size, int channels) {
    if (channels <= 0) return -1;
    // Whole frames only: size 4102 with 2 channels gives 2051 samples, cut to 2050, so 4100 bytes
    // are filled and returned.
    const int samples = (size / 2) / channels * channels;
    // Little-endian 16-bit samples, as the wave input reads them.
    for (int i = 0; i < samples; ++i) {
        buffer[2 * i] = 1;
        buffer[2 * i + 1] = 0;
    }
    return samples * 2;
}

void SilentWaveGenerator::FFEncoder1Terminate(const TTerminateInfo& info) {
    if (info.Error) lastError_ = info.Message;
    if (!busy_) return;
    busy_ = false;
    emit generated(!info.Error);
}

}  // namespace corvane
