#pragma once
// The widget boundary: the system's Windows-1252 texts to and from Qt's strings.
#include <QString>
#include <string>

QString ParaQString(const std::string& texto);
// Characters that Windows-1252 cannot hold become '?'.
std::string DeQString(const QString& texto);
// For display: the system's line breaks (LF CR, CR LF, lone CR) become one LF.
QString ParaQStringExibicao(const std::string& texto);
