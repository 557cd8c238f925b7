#!/usr/bin/env python3
"""Writes the 20 x 20 tool-button images resources/icons/btnNN.svg and icons.qrc."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'icons')
S = 'stroke="#303030" stroke-width="1.2" stroke-linejoin="round" stroke-linecap="round"'
PAGE = f'<path d="M5 2h7l4 4v12H5z" fill="#fff" {S}/><path d="M12 2v4h4" fill="none" {S}/>'
CARD = lambda x, y, w, h, c='#fff6b0': f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{c}" {S}/>'
ARROW = lambda d: f'<path d="{d}" fill="none" stroke="#1f5fbf" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>'
WIN = lambda x, y, w, h: (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#fff" {S}/>'
                          f'<rect x="{x}" y="{y}" width="{w}" height="3" fill="#1f5fbf"/>')

ICONS = [
    PAGE,                                                                         # 0 new
    f'<path d="M2 6h6l2 2h8v9H2z" fill="#f2c14e" {S}/>',                          # 1 open
    f'<rect x="3" y="3" width="14" height="14" fill="#4a78c2" {S}/><rect x="6" y="3" width="8" height="5" fill="#fff"/>'
    f'<rect x="5" y="11" width="10" height="6" fill="#ddd"/>',                    # 2 save
    f'<rect x="6" y="2" width="8" height="6" fill="#fff" {S}/><rect x="2" y="8" width="16" height="7" fill="#bbb" {S}/>'
    f'<rect x="6" y="13" width="8" height="5" fill="#fff" {S}/>',                 # 3 print
    f'<circle cx="6" cy="15" r="2.5" fill="none" {S}/><circle cx="14" cy="15" r="2.5" fill="none" {S}/>'
    f'<path d="M7.5 13L14 2M12.5 13L6 2" fill="none" {S}/>',                     # 4 cut
    CARD(3, 2, 9, 11, '#fff') + CARD(8, 7, 9, 11, '#fff'),                        # 5 copy
    f'<rect x="3" y="3" width="12" height="15" fill="#c89b5a" {S}/><rect x="6" y="2" width="6" height="3" fill="#ddd" {S}/>'
    + CARD(8, 8, 9, 10, '#fff'),                                                  # 6 paste
    CARD(2, 4, 12, 9) + ARROW('M15 12v6M12 15h6'),                                # 7 new fragment
    CARD(1, 1, 5, 4) + CARD(14, 1, 5, 4) + CARD(1, 15, 5, 4) + CARD(14, 15, 5, 4)
    + ARROW('M7 7l2 2M13 7l-2 2M7 13l2-2M13 13l-2-2'),                            # 8 gather
    CARD(8, 8, 4, 4) + ARROW('M7 7L2 2M13 7l5-5M7 13l-5 5M13 13l5 5'),            # 9 spread
    f'<rect x="5" y="5" width="10" height="10" fill="none" stroke-dasharray="2 1" {S}/>'
    + ARROW('M2 2l16 16M2 2h4M2 2v4M18 18h-4M18 18v-4'),                          # 10 stretch
    f'<rect x="2" y="4" width="16" height="12" fill="none" stroke="#c03030" stroke-width="1.5" stroke-dasharray="3 1.5"/>'
    + ARROW('M5 10h10M5 10l2-2M5 10l2 2M15 10l-2-2M15 10l-2 2'),                  # 11 group stretch
    CARD(2, 2, 8, 6) + CARD(12, 13, 6, 5) + ARROW('M8 10l4 3'),                   # 12 away
    ARROW('M5 8h8a4 4 0 0 1 0 8H9M5 8l3-3M5 8l3 3'),                              # 13 undo
    ARROW('M15 8H7a4 4 0 0 0 0 8h4M15 8l-3-3M15 8l-3 3'),                         # 14 redo
    f'<circle cx="8" cy="8" r="5" fill="#e8f0ff" {S}/>' + ARROW('M12 12l6 6'),    # 15 find
    CARD(10, 4, 8, 12) + ARROW('M8 10H2M2 10l3-3M2 10l3 3'),                      # 16 previous selected
    CARD(2, 4, 8, 12) + ARROW('M12 10h6M18 10l-3-3M18 10l-3 3'),                  # 17 next selected
    ARROW('M17 10H3M3 10l5-5M3 10l5 5'),                                          # 18 back
    ARROW('M3 10h14M17 10l-5-5M17 10l-5 5'),                                      # 19 forward
    f'<path d="M2 10L10 3l8 7" fill="none" {S}/><path d="M4 9v9h12V9" fill="#f2c14e" {S}/>'
    f'<rect x="8" y="12" width="4" height="6" fill="#8a5a2b"/>',                   # 20 home
    f'<path d="M5 2v14l4-4 3 6 2-1-3-6h5z" fill="#fff" {S}/>',                    # 21 normal tool
    CARD(1, 2, 7, 5) + CARD(12, 13, 7, 5) + ARROW('M6 7l8 6'),                    # 22 relation line
    f'<path d="M4 13l7-7 4 4-7 7z" fill="#e05050" {S}/><path d="M11 6l3-4 4 4-4 3" fill="#aaa" {S}/>',  # 23 brush
    WIN(1, 2, 8, 16) + WIN(11, 2, 8, 16),                                         # 24 side by side
    WIN(2, 1, 16, 8) + WIN(2, 11, 16, 8),                                         # 25 one above the other
    WIN(1, 1, 11, 9) + WIN(4, 5, 11, 9) + WIN(7, 9, 11, 9),                       # 26 cascade
    f'<circle cx="10" cy="10" r="8" fill="#1f5fbf"/><path d="M7.5 7.5a2.5 2.5 0 1 1 3.5 2.3c-.8.4-1 .9-1 1.7" '
    f'fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round"/><circle cx="10" cy="15" r="1.1" fill="#fff"/>',  # 27 help
    f'<rect x="1.5" y="1.5" width="17" height="17" fill="none" stroke="#c03030" stroke-width="1.5" stroke-dasharray="3 1.5"/>'
    + CARD(4, 4, 6, 4) + CARD(9, 11, 7, 4),                                       # 28 group
]

def main():
    os.makedirs(OUT, exist_ok=True)
    files = []
    for i, body in enumerate(ICONS):
        name = f'btn{i:02d}.svg'
        with open(os.path.join(OUT, name), 'w') as f:
            f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">{body}</svg>\n')
        files.append(name)
    with open(os.path.join(OUT, 'icons.qrc'), 'w') as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/icons">\n')
        for name in files:
            f.write(f'    <file>{name}</file>\n')
        f.write('  </qresource>\n</RCC>\n')

if __name__ == '__main__':
    main()
