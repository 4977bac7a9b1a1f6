#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vexora {

// A user name and password written into a web address
// ("http://alice:secret@host/") would be published wherever the address
// becomes part of the search engine; the program takes them from the Login
// page instead.

// Whether the address's authority (between "://" and the first "/", "\",
// "?" or "#") holds a user name, with or without a password.
bool HasUrlCredentials(QByteArrayView address);

// The address without the user name and password; any other text as it
// stands.
QByteArray WithoutUrlCredentials(QByteArrayView address);

} // namespace vexora
