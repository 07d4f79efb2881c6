/*
 * Shows waypoints as a read-only table and reports which row the user picks. The rows live in a
 * private model that the view reads cell by cell; setRows replaces them all at once and drops the
 * selection. A selection change is emitted as rowSelected with the row's index, or -1 for none,
 * except while setRows is at work.
 */
#include "app/qt/WaypointTable.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPixmap>

// The rows, read-only; the vertical header numbers them from 1.
class CWaypointTable::CModel final : public QAbstractTableModel {
public:
    explicit CModel(QWidget* view) : QAbstractTableModel(view), m_view(view) {}

    void setRows(const std::vector<CWaypointRow>& rows)
    {
        // The reset pair makes the view discard its indexes into the old rows; the rows may change
        // only between the two calls.
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent is a cell, and cells have no children in a flat table.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(std::size(kWaypointColumns));
    }

    QVariant data(const QModelIndex& index, int nRole) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const CWaypointRow& row = m_rows[static_cast<std::size_t>(index.row())];
        if (nRole == Qt::DisplayRole || nRole == Qt::ToolTipRole) {
            // In the order of kWaypointColumns; a column added or moved there has to be changed
            // here too, along with the column numbers tested below.
            const std::string* cells[] = {&row.strName,  &row.strLatitude, &row.strLongitude,
                                          &row.strLeg,   &row.strSource,   &row.strNote};
            const QString text = QString::fromStdString(*cells[index.column()]);
            // Only the note, column 5, has a tooltip, which shows it in full where the column cuts
            // it off.
            return nRole == Qt::ToolTipRole && index.column() != 5 ? QVariant() : QVariant(text);
        }
        if (nRole == Qt::DecorationRole && index.column() == 0 && !row.strNote.empty())
            return noteRing();
        if (nRole == Qt::TextAlignmentRole && index.column() == 3)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override
    {
        if (nRole != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return nSection >= 0 && nSection < columnCount() ? QString::fromLatin1(kWaypointColumns[nSection])
                                                             : QVariant();
        return nSection + 1;
    }

private:
    // The ring the picture draws around a point to check, in the text colour.
    QPixmap noteRing() const
    {
        const qreal dRatio = m_view->devicePixelRatioF();
        // 14 logical pixels a side, so 28 device pixels at a ratio of 2. With the ratio set on the
        // pixmap, the painter below works in logical pixels.
        QPixmap ring(QSize(14, 14) * dRatio);
        ring.setDevicePixelRatio(dRatio);
        ring.fill(Qt::transparent);
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_view->palette().color(QPalette::Text), 2.0));
        painter.drawEllipse(QPointF(7, 7), 5.0, 5.0);
        return ring;
    }

    QWidget* m_view;
    std::vector<CWaypointRow> m_rows;
};

CWaypointTable::CWaypointTable(QWidget* parent) : QTableView(parent), m_model(new CModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    // Tab moves on to the next control instead of from cell to cell.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Connected after setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_bFilling)
            emit rowSelected(selectedRow());
    });
}

void CWaypointTable::setRows(const std::vector<CWaypointRow>& rows)
{
    // Keeps the clearing from being reported as the user's choice; whoever calls setRows gets no
    // rowSelected for the lost selection.
    m_bFilling = true;
    m_model->setRows(rows);
    clearSelection();
    m_bFilling = false;
    // Columns as wide as their widest cell among the first rows; the note takes the rest.
    for (int nColumn = 0; nColumn + 1 < m_model->columnCount(); ++nColumn)
        resizeColumnToContents(nColumn);
}

int CWaypointTable::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}
