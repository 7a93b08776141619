// The host's Windows calls: console, COM, the UTF-16 command line,
// per-monitor DPI, the user's app theme for the title bar and the icon resource.
#include "platform.h"

#include "app_icon.h"
#include "arguments.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <iostream>

namespace orvanta::host::platform {

namespace {

constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr int kIconResource = 101;
constexpr UINT kDefaultDpi = 96;

// A GUI program's C runtime streams start unconnected unless the parent redirected them.
bool connected(FILE* stream)
{
    return _fileno(stream) >= 0;
}

// Points the C runtime's standard output and error at the console.
void reopenStreamsOnConsole(bool keepRedirected)
{
    FILE* stream = nullptr;
    if (!(keepRedirected && connected(stdout)) && freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (!(keepRedirected && connected(stderr)) && freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

} // namespace

void attachConsole()
{
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Output the parent redirected stays where it goes.
        reopenStreamsOnConsole(true);
        return;
    }
    if (::IsDebuggerPresent() && ::AllocConsole())
        reopenStreamsOnConsole(false);
}

void initializeCom()
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void uninitializeCom()
{
    ::CoUninitialize();
}

QList<QByteArray> commandLineArguments(int argc, char** argv)
{
    // The narrow argv went through the ANSI code page; the UTF-16 command line did not.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    LPWSTR* split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!split)
        return {};
    QList<std::u16string> utf16;
    for (int i = 1; i < count; ++i)
        utf16.append(std::u16string(reinterpret_cast<const char16_t*>(split[i])));
    ::LocalFree(split);
    return utf16ArgumentsToUtf8(utf16);
}

qreal dpiNearestPoint(QPoint point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const POINT physical{LONG(point.x() * ratio), LONG(point.y() * ratio)};
    const HMONITOR monitor = ::MonitorFromPoint(physical, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = kDefaultDpi;
    UINT dpiY = kDefaultDpi;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return kDefaultDpi;
    // Qt already scales its logical pixels by the screen's ratio; only the rest is ours to apply.
    return qreal(dpiX) / ratio;
}

void useDarkTitleBar(QWidget* window, bool dark)
{
    if (!window)
        return;
    const BOOL enable = dark ? TRUE : FALSE;
    ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kImmersiveDarkModeAttribute, &enable,
                            sizeof(enable));
}

QIcon applicationIcon()
{
    QIcon icon;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (const int size : {16, 32, 48, 256}) {
        const auto handle = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (!handle)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
        ::DestroyIcon(handle);
    }
    if (icon.isNull())
        icon.addPixmap(QPixmap::fromImage(drawAppIcon(256)));
    return icon;
}

void preloadFontConfiguration()
{
    // Qt asks the system's font service, which keeps its own tables.
}

} // namespace orvanta::host::platform
