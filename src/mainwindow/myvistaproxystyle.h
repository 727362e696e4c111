#pragma once

// The style "WindowsVistaMod": the desktop's style, with the tree's branch
// indicator (expand boxes and lines) drawn the classic "windows" way.

#include <QProxyStyle>

#include <memory>

class MyVistaProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    MyVistaProxyStyle();
    ~MyVistaProxyStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    std::unique_ptr<QStyle> m_classic;
};
