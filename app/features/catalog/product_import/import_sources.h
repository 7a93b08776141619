#pragma once

#include <QList>
#include <QString>

namespace orvanta::catalog {

// Where the import page reads products from, in the order of its selector.
enum class ImportSource { digikala, torob, site, basalam, instagram };

struct ImportSourceInfo
{
    ImportSource source;
    QString label;
    QString icon;
    QString fieldLabel;
    QString hint;
    // Shop sites and Instagram stay off the selector until their importers land.
    bool offered;
};

const QList<ImportSourceInfo>& importSources();
const ImportSourceInfo& importSourceInfo(ImportSource source);

} // namespace orvanta::catalog
