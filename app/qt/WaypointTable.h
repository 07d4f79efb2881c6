#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QTableView>

#include "route/WaypointList.h"

// The waypoint list (CONTROL_LISTVIEW) on Qt: a table of the rows under the
// headings of kWaypointColumns, one row selectable, numbered as the picture
// numbers its marks; a row with a note has the picture's ring before its
// name. Screen readers read it as a table named by its accessible name.
class CWaypointTable final : public QTableView {
    Q_OBJECT

public:
    explicit CWaypointTable(QWidget* parent = nullptr);

    // Shows rows in place of the ones shown, none selected; emits nothing.
    void setRows(const std::vector<CWaypointRow>& rows);
    // The row selected; -1: none.
    int selectedRow() const;

signals:
    // The user selected row nRow; -1: none.
    void rowSelected(int nRow);

private:
    class CModel;
    CModel* m_model;
    bool m_bFilling = false;
};
