#pragma once

#include <QHeaderView>
#include <QVariantList>

namespace tevaro {

// A header that measures its captions again only when what it shows has
// changed. The plain header forgets its size on every model reset, and a grid
// whose rows are read anew (the next document's lines) would shape every
// caption again although not one of them changed.
class CaptionHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit CaptionHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    // Everything the measured size depends on, compared before it is reused.
    QVariantList shownState() const;

    mutable QVariantList m_measuredFor;
    mutable QSize m_measured;
};

} // namespace tevaro
