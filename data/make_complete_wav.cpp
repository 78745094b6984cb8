// Writes Complete.wav, the sound played when a conversion run has finished:
// a short rising two-note chime (E5 then A5, each with a soft attack and an
// exponential decay, a little of the octave above for brightness), 16-bit
// mono at 44100 Hz. Run by the build; the file is never edited by hand.
//
// Usage: make_complete_wav OUTPUT
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

void Put16(std::FILE* f, std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        const unsigned char b = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
        std::fwrite(&b, 1, 1, f);
    }
}

// One note added into `mix` from `start` seconds on.
void Note(std::vector<double>& mix, double start, double frequency, double seconds, double level) {
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(seconds * kRate);
    for (int i = 0; i < count && first + i < static_cast<int>(mix.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::fmin(1.0, t / 0.008);
        const double decay = std::exp(-t * 5.5);
        const double tone = std::sin(2 * kPi * frequency * t) + 0.25 * std::sin(4 * kPi * frequency * t);
        mix[static_cast<std::size_t>(first + i)] += level * attack * decay * tone;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_complete_wav OUTPUT\n");
        return 2;
    }
    std::vector<double> mix(static_cast<std::size_t>(kRate * 1.2), 0.0);
    Note(mix, 0.00, 659.25, 0.9, 0.35);
    Note(mix, 0.16, 880.00, 1.0, 0.35);
    // Fade the tail out so the sound ends in silence.
    const std::size_t fade = kRate / 10;
    for (std::size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const auto dataBytes = static_cast<std::uint32_t>(mix.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    Put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, 1);  // mono
    Put32(f, kRate);
    Put32(f, kRate * 2);
    Put16(f, 2);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, dataBytes);
    for (double v : mix) {
        const long s = std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 32767.0);
        Put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    }
    const bool ok = std::fclose(f) == 0;
    return ok ? 0 : 1;
}
