#pragma once

#include "core/async/owned_task.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace orvanta::orders {

class OrderFormTile;

// A short list of options under a title; choosing one closes the dialog with
// its index, cancelling or dismissing gives nothing.
class VariantChoiceDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariantChoiceDialog)

public:
    VariantChoiceDialog(const QString& title, const QStringList& options, QWidget* parent = nullptr);

    static OwnedTask<std::optional<int>> choose(QWidget* context, const QString& title, const QStringList& options);

    const QList<OrderFormTile*>& optionTiles() const { return m_tiles; }

private:
    QList<OrderFormTile*> m_tiles;
};

} // namespace orvanta::orders
