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
    // Every source is offered; a source may be held back while its importer is built.
    bool offered;
};

const QList<ImportSourceInfo>& importSources();
const ImportSourceInfo& importSourceInfo(ImportSource source);

} // namespace orvanta::catalog
