#pragma once

class QWidget;

namespace orvanta::bots {

// The short guides of the connect pages to making a bot in the messenger's
// own bot maker. A step's command chip copies the command.
QWidget* telegramBotGuide(QWidget* parent = nullptr);
QWidget* baleBotGuide(QWidget* parent = nullptr);

} // namespace orvanta::bots
