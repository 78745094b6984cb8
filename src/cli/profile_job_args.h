#pragma once
// What the commands that work from an output profile share: their
// arguments "--profile P.json [--design D.json] [--] FILE...", loading the
// profile and the design, and the user's settings.

#include "layers/design.h"
#include "output/output_profile.h"
#include "platform/ini_settings.h"

#include <QStringList>

#include <optional>

namespace corvane::cli {

struct ProfileJobArgs {
    QString profilePath;
    QString designPath;  // empty: no design
    QStringList files;
};

// Parses args for the command `name` ("corvane-cli options"). Returns -1 when
// the command should go on; otherwise the status it ends with: 0 after
// --help (usage printed), 2 on a usage error (complaint and usage printed).
int ParseProfileJobArgs(const QStringList& args, const char* name, const char* usage, ProfileJobArgs* out);

// Loads the profile (its folder defaulting as the output window's) and the
// design when one is named. Complaints and design warnings go to stderr
// prefixed with name; false when either file cannot be read.
bool LoadProfileAndDesign(const ProfileJobArgs& args, const char* name, OutputProfile* profile, Design* design);

// Takes "--name VALUE" or "--name=VALUE" out of args (up to a "--");
// nothing when absent, an empty value when the option has none.
std::optional<QString> TakeOption(QStringList* args, const QString& name);

// The recipients of the list file `path` (recipients.h reads it). False,
// with the complaint printed prefixed with name, when the file cannot be
// read or names nobody.
bool ReadRecipientsOption(const QString& path, const char* name, QStringList* recipients);

// The settings file of the user's data folder, which is not created.
IniSettings UserSettings();

}  // namespace corvane::cli
