#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvanta::order_documents {

// Where a recipient field of a print sheet takes its first text from.
enum class PrintPrefill { recipientName, recipientPhone, shippingAddress, postalCode, trackingCode };

enum class PrintFieldInput { text, phone, number, multiline };

// One text field of a print sheet and the body key it is sent under.
struct PrintField
{
    const char* key;
    QString label;
    PrintFieldInput input = PrintFieldInput::text;
    // Lines a multi-line field shows.
    int lines = 1;
    bool leftToRight = false;
    // Phone numbers, postal and tracking codes go out in ASCII digits.
    bool asciiDigits = false;
    PrintPrefill prefill = PrintPrefill::recipientName;
};

// What tells the invoice sheet from the label sheet: texts, paths, file names
// and fields. The two are one design.
struct PrintSheetKind
{
    QString objectName;
    QString settingsPath;
    const char* partyKey;
    QString singleTitle;
    QString batchTitle;
    QString recipientHeading;
    QString batchNote;
    QString partyHeading;
    QString singlePathSuffix;
    QString batchPath;
    QString singleFilePrefix;
    QString batchFileName;
    // In body order; the tracking code of the label is the last of them.
    QList<PrintField> recipientFields;
    QList<PrintField> partyFields;

    static const PrintSheetKind& invoice();
    static const PrintSheetKind& label();
};

namespace print_sheet {

// The first texts of the recipient fields from the order the sheet was
// opened for (an empty record when none): the receiver of payment_meta when it
// is there and not null, else the customer.
QStringList prefill(const PrintSheetKind& kind, const Json& order);

// The four party texts (name, phone, address, postal code) of the settings
// answer; empty texts for what is missing or of another shape.
QStringList partyDefaults(const PrintSheetKind& kind, const Json& answer);

// A field's text as it is sent: trimmed, digits in ASCII where the field asks.
QString sentText(const PrintField& field, const QString& typed);

// POST bodies, every key present; texts are taken as typed and cleaned here.
Json singleBody(const PrintSheetKind& kind, const QStringList& recipient, bool saveToOrder, const QStringList& party);
Json batchBody(const PrintSheetKind& kind, const QList<qint64>& ids, const QStringList& party);

QString requestPath(const PrintSheetKind& kind, const QList<qint64>& ids);
QString fileName(const PrintSheetKind& kind, const QList<qint64>& ids);
QString title(const PrintSheetKind& kind, const QList<qint64>& ids);

} // namespace print_sheet

} // namespace orvanta::order_documents
