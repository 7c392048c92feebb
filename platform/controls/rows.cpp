// The rows of a list, as the list box and the combo box's drop-down both show them: which row
// a key leads to, which row is under the pointer, and the drawing of the visible rows.
#include <algorithm>

#include "platform/controls/controls_internal.h"

namespace lx::ctl {

int NavigationTarget(WPARAM vk, int nFrom, int nCount, int nPage) {
    if (nCount == 0) {
        return -1;
    }
    int nStep = 0;
    switch (vk) {
        case VK_UP:
            nStep = -1;
            break;
        case VK_DOWN:
            nStep = 1;
            break;
        case VK_PRIOR:
            nStep = -nPage;
            break;
        case VK_NEXT:
            nStep = nPage;
            break;
        case VK_HOME:
            return 0;
        case VK_END:
            return nCount - 1;
        default:
            return -1;
    }
    return std::clamp(nFrom + nStep, 0, nCount - 1);
}

int TopShowing(int nRow, int nTop, int nRows) {
    if (nRow < nTop) {
        return nRow;
    }
    if (nRow >= nTop + nRows) {
        return nRow - nRows + 1;
    }
    return nTop;
}

int RowView::VisibleRows() const {
    return std::max(1, static_cast<int>(content.bottom - content.top) / nRowHeight);
}

int RowView::RowAt(POINT pt) const {
    if (!PointInRect(content, pt)) {
        return -1;
    }
    int nRow = nTop + static_cast<int>(pt.y - content.top) / nRowHeight;
    return list.Valid(nRow) ? nRow : -1;
}

void RowView::Draw(const DrawContext& dc, int nSel, int nFocus, int nTextLeft, int nTextRight,
                   bool bEnabled) const {
    DrawContext inner = ClippedTo(dc, content);
    for (int nRow = nTop; nRow < list.Count(); ++nRow) {
        int y = content.top + (nRow - nTop) * nRowHeight;
        if (y >= content.bottom) {
            break;
        }
        RECT row{content.left, y, content.right, y + nRowHeight};
        const std::string& text = list.items[static_cast<std::size_t>(nRow)];
        COLORREF color = bEnabled ? kColorText : kColorGrayText;
        if (nRow == nSel) {
            inner.Fill(row, kColorSelection);
            color = bEnabled ? kColorSelectionText : kColorGrayText;
        }
        inner.Text(RECT{nTextLeft, y, nTextRight, y + nRowHeight}, text.data(),
                   static_cast<int>(text.size()), color, kTextLeft | kTextVCenter);
        if (nRow == nFocus) {
            // Dots in the text's colour, so that they show on a selected row's fill too.
            inner.FocusRect(row, nRow == nSel ? kColorSelectionText : kColorText);
        }
    }
}

}  // namespace lx::ctl
