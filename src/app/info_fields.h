#pragma once
// The twelve texts of the video information window, read from the
// decoder's summary text and stream facts of the open file.

#include "media/ff_decoder.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>

namespace corvane {

struct InfoFields {
    QString Edit1;   // file name without its folder
    QString Edit2;   // duration with milliseconds
    QString Edit3;   // bit rate
    QString edit5;   // file size
    QString edit6;   // creation date and time
    QString edit7;   // video codec
    QString edit8;   // resolution
    QString edit9;   // frame rate
    QString edit10;  // audio codec
    QString edit11;  // audio bit rate
    QString edit12;  // sample rate
    QString edit13;  // channels
};

// created: the file's creation time in local time (invalid: empty field).
// locale: decides the decimal separator of the frame rate and the audio bit
// rate.
InfoFields MakeInfoFields(const QString& summary, const VideoStreamInfo& video, const AudioStreamInfo& audio,
                          const QDateTime& created, const QLocale& locale);

// The file's creation time where the file system records one, else the
// time its status last changed (the closest this system keeps), in local
// time.
QDateTime FileCreationTime(const QString& path);

}  // namespace corvane
