/*
 * Builds the start-up picture: a frameless black window of fixed size, centred on the primary
 * screen, with the image stretched to fill it inside a two-pixel border.
 */
#include "Splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tevaro {

Splash::Splash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("hb"));
    // Takes no input, but keeps its colours (a disabled widget would be drawn grey).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/app/splash.jpg")));
    picture->setScaledContents(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(picture);
    // The size is fixed before the move because the centring subtracts rect().center(). With no
    // primary screen the window keeps its default position.
    setFixedSize(436, 326);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace tevaro
