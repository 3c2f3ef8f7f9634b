#pragma once

#include <QByteArray>
#include <QString>

class CNetwork;
class COptionDlg;

// The whole file at `path`, or false with the message to show.
bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error);

// Reads a ".net" file into `net` and `settings` only: no document, no
// history and no propagation, for tools that compute something else from the
// network. The probabilities of the nodes stay as a new node has them.
// False: `error` receives the message to show, and `net` and `settings` are
// unspecified.
bool ReadNetworkFile(const QString& path, CNetwork& net, COptionDlg& settings, QString* error);
