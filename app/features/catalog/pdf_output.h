#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Ready PDFs the backend rendered, handed to the host's printing plugin
// ("orvanta/printing"). Both throw when the platform cannot do it (no
// plugin, a refused document, a copy that cannot be written).
namespace orvanta::catalog::pdf_output {

// The system's print dialog over the document; false when the user cancelled.
QCoro::Task<bool> print(QByteArray bytes, QString name);
// A temporary copy that the system's viewer opens.
QCoro::Task<bool> share(QByteArray bytes, QString name);

} // namespace orvanta::catalog::pdf_output
