#pragma once
// The program's persisted choices: one INI file ("Setup.ini" in the data
// folder), keys living in section "Setup". Every call opens the file, does its
// one read or write and lets go of it again; there is no cached state, so two
// objects over the same path always agree.
//
// Read rules (all of them are the file format's, not ours to change):
//  - section and key names compare without regard to case;
//  - a string read returns at most 2047 characters;
//  - an integer read takes "0x"/"0X" as hexadecimal; anything that is not a
//    whole valid 32-bit integer gives the caller's default;
//  - a boolean is an integer read, true when not 0; written as "1" or "0";
//  - a missing file, section or key gives the default.
//
// Writes replace the file through a temporary file and a rename, so that a
// crash never leaves a half-written settings file behind. A failed write
// throws SettingsWriteError whose what() is "Unable to write to <path>".

#include <QString>
#include <stdexcept>

namespace corvane {

class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const QString& path);
    const QString& path() const { return path_; }

private:
    QString path_;
};

class IniSettings {
public:
    static constexpr int kMaxStringLength = 2047;

    explicit IniSettings(QString filePath) : path_(std::move(filePath)) {}

    const QString& filePath() const { return path_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value) const;
    void WriteInteger(const QString& section, const QString& key, int value) const;
    void WriteBool(const QString& section, const QString& key, bool value) const;

private:
    QString path_;
};

// Integer text as the settings file reads it; false when it is not a number.
bool ParseIniInteger(const QString& text, int& out);

}  // namespace corvane
