#!/usr/bin/env python3
# Writes the expected exchange files straight from their format tables, independently of the C++ code.
# Run from anywhere: /usr/bin/python3 tests/data/exchange/make_fixtures.py
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def put(name, text):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(text.encode("cp932"))


def f2(v):
    return "%.2f" % v


def tree_text(initran, npmax, points, delta, ddelta, angle, dangle, dminlen, dminang, igr, inum, ymax, ist,
              avoid, allowed, size):
    s = "%d\t: initran\t:乱数の初期値\r\n" % initran
    s += "%d\t: npmax\t:点の数\r\n" % npmax
    s += "%d\t: nfp\t:下辺の点の数\r\n" % len(points)
    s += "".join("%.2f " % p for p in points) + "\t:下辺の点のx座標\r\n"
    s += "%.2f %.2f %.2f %.2f\t: delta\t:辺長の標準値 (y=0,1,2,3での値)\r\n" % tuple(delta)
    s += "%.2f\t: ddelta\t辺長のばらつき（標準値に対する割合)\r\n" % ddelta
    s += "%.2f\t: angle\t:角度の標準値\r\n" % angle
    s += "%.2f\t: dangle\t:角度のばらつき（標準値に対する割合)\r\n" % dangle
    s += "%.2f\t: dminlen\t:辺長の最小値（標準値に対する割合)\r\n" % dminlen
    s += "%.2f\t: dminang\t:角度の最小値（標準値に対する割合)\r\n" % dminang
    s += "%d\t: igr\t:グリッドの表示（1:表示する，1以外:表示しない)\r\n" % igr
    s += "%d\t: inum\t:節点番号の表示（1:表示する，1以外:表示しない)\r\n" % inum
    s += "%.2f\t: ymax\t:y座標の最大値\r\n" % ymax
    s += "%d\t: ist\t:曲面タイプ（1:ベジエ曲面, 1以外:立方体）\r\n" % ist
    s += "%d\t: nr\t:忌避領域の数\r\n" % len(avoid)
    for x, y, r in avoid:
        s += "%.2f %.2f\t: cx,cy\t:忌避領域（円）の中心\r\n%.2f\t: rr\t:忌避領域の半径\r\n" % (x, y, r)
    s += "%d\t: nr2\t:許容領域（円）の数\r\n" % len(allowed)
    for x, y, r in allowed:
        s += "%.2f %.2f\t: cx2,cy2\t:許容領域（円）の中心\r\n%.2f\t: rr2\t:許容領域の半径\r\n" % (x, y, r)
    s += "%.2f %.2f %.2f\t: scax,scay,scaz\t: x,y,z方向のスケール\r\n" % (size, size, size)
    return s


# The defaults of the parameter record.
put("tree_default.txt",
    tree_text(200, 5000, [0.1, 0.25, 0.35, 0.48, 0.68, 0.8, 0.95], [0.08, 0.1, 0.1, 0.1], 0.3, 40.0, 0.3, 0.02,
              0.02, 0, 0, 1.0, 1, [], [(0.5, 0.6, 3.0)], 20.0))
# Avoid regions, two allowed regions, no start points.
put("tree_regions.txt",
    tree_text(7, 123, [], [0.05, 0.06, 0.07, 0.08], 0.25, 35.5, 0.4, 0.03, 0.04, 1, 1, 3.0, 4,
              [(0.25, 0.75, 0.1), (0.6, 0.4, 0.05)], [(0.5, 0.6, 3.0), (0.1, 0.2, 0.3)], 12.5))

ISCA = "\t:isca\t:自動スケーリング(1:あり，1以外:なし）\r\n"
NPLATE = "\t:nplate\t:部材の板の枚数（1あるいは2）\r\n"
DPLATE = "\t:dplate\t:板の距離（枚数が2のときのみ）\r\n"
WIND = "\t:wind\t:風荷重の方向\r\n"
MULTIUP = "\t:multiup\t:同時部材検討の数\r\n"
IST = "\t:ist\t:曲面タイプ（入力プログラムの左から1,2,3,4）"
DMAX = "\t:dmax\t\t:最大充実率\r\n"


def opt_template(hhh, size, ist, dmax, icor, isca, nplate, dplate, wind, multiup):
    s = ".2d9 .3d0 .77d2\t/eee,dmu,rr\r\n"
    s += "%f\t/hhh\r\n" % hhh
    s += ".325d6\t/sb\r\n"
    s += "%.2f %.2f %.2f\t/scax,scay,scaz \r\n" % (size, size, size)
    s += "4\t: ncs\t:断面の種類数\r\n"
    s += "%d" % ist + IST + "\r\n"
    s += "500\t:nmax\t\t:最大ステップ数\r\n"
    s += dmax + DMAX
    s += "%d\t:icor\t:後処理のレベル（0:なし，1:幾何学的，2:幾何学的＋力学的）\r\n" % icor
    s += "%d" % isca + ISCA
    s += "%d" % nplate + NPLATE
    s += "%f" % dplate + DPLATE
    s += "%f %f" % wind + WIND
    s += "%d" % multiup + MULTIUP
    s += "=" * 47 + "\r\n"
    return s


# Defaults, sizes given by the user: model size 20 lies in the second preset (10..20), ratio "0.3".
put("opt_template.txt", opt_template(0.05, 20.0, 1, "0.3", 1, 0, 1, 0.0, (0.0, 1.0), 10))
# Automatic, model size 60 (no preset: "0"), double flange, depth 500, thickness ignored.
put("opt_template_auto.txt", opt_template(0.05, 60.0, 2, "0", 1, 1, 2, 0.5, (0.25, -0.5), 7))

# A hand-edited file: user lines, blank lines, mixed line ends, keys inside other text, a line with
# two keys (the first key of the table wins).
edited_in = ("# my settings\r\n\r\n"
             ".2d9 .3d0 .77d2\t/eee,dmu,rr\n"
             "0.123\t/hhh\r\n"
             "99 99 99\t/scax,scay,scaz\r"
             "3\t:ist\t:old comment\r\n"
             "0.9\t:dmax\n"
             "keep me: nothing to see\r\n"
             "0 :isca\r\n"
             "1\t:nplate\r\n"
             "0.2\t:dplate\r\n"
             "1 0\t:wind\r\n"
             "4\t:multiup\r\n"
             "5 :multiup before :ist\r\n"
             "\r\n\n"
             "=====\r\n")
put("opt_edited_in.txt", edited_in)
# Rewritten with thickness 40, coverage 45, depth 250, single flange, ist 3, model size 15, not automatic.
edited_out = ("# my settings\r\n"
              ".2d9 .3d0 .77d2\t/eee,dmu,rr\r\n"
              "%f\t/hhh\r\n" % 0.04 +
              "%.2f %.2f %.2f\t/scax,scay,scaz \r\n" % (15.0, 15.0, 15.0) +
              "%d" % 3 + IST + "\n" +
              "%f" % 0.45 + DMAX +
              "keep me: nothing to see\r\n" +
              "%d" % 0 + ISCA +
              "%d" % 1 + NPLATE +
              "%f" % 0.25 + DPLATE +
              "%f %f" % (0.0, 1.0) + WIND +
              "%d" % 10 + MULTIUP +
              "%d" % 3 + IST + "\n" +
              "=====\r\n")
put("opt_edited_out.txt", edited_out)

# Two loads on a network.
load = "%d\t:載荷条件の数\n\n" % 2
for i, (n1, n2, p) in enumerate([(0, 0, (0.0, 0.0, -1.5)), (2, 6, (0.25, -0.75, 10.0))], start=1):
    load += "%d\t:載荷条件番号\n" % i
    load += "%d %d\t:節点番号の範囲\n" % (n1 + 1, n2 + 1)
    load += "%f %f %f\t:荷重ベクトル(x,y,z方向)\n\n" % p
put("load_two.txt", load)
put("load_none.txt", "%d\t:載荷条件の数\n\n" % 0)

# A new vault's defaults in automatic mode (model size 20: preset ratio "0.3"), as Optimize first writes it.
put("opt_default_auto.txt", opt_template(0.05, 20.0, 1, "0.3", 1, 1, 1, 0.0, (0.0, 1.0), 10))
