#pragma once

#include <QFrame>

class QLabel;

namespace orvanta::channels {

// How to connect a WordPress shop: four numbered steps and the addresses the
// plugin needs (the hub and the plugin's download).
class WordpressPluginGuide final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WordpressPluginGuide)

public:
    explicit WordpressPluginGuide(QWidget* parent = nullptr);

    QLabel* hubUrlLabel() const { return m_hubUrl; }

private:
    QLabel* m_hubUrl;
};

} // namespace orvanta::channels
