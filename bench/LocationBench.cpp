// WGS-84 to GCJ-02 and back for 10 million coordinates, through the location stand-in and
// through a plain C loop of the same published formulas in the same binary (no Debian library
// knows GCJ-02). Rounds alternate between the two sides; each figure is the median thread CPU
// time of the rounds.
#include <math.h>

#include <cstdio>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/location/GCJ02Transform.h"

namespace {
// Length of every coordinate vector here. The timed loops index up to it without checking, so
// input and output must both hold this many elements.
constexpr long kCount = 10'000'000;
constexpr int kRounds = 5;

// ---- the plain C side ----
const double kPiC = 3.14159265358979323846;

// Nonzero outside the rectangle. The comparisons are strict, so a point exactly on an edge counts
// as inside and gets shifted.
int c_outside(double lat, double lon) {
  return lon < 72.004 || lon > 137.8347 || lat < 0.8293 || lat > 55.8271;
}

// Northward shift in metres, with x and y in degrees from longitude 105 and latitude 35. At x = 0,
// y = 0 each sine and root term vanishes and the result is -100.
double c_offset_lat(double x, double y) {
  // x is negative west of 105 degrees, so fabs keeps sqrt from returning NaN.
  double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * sqrt(fabs(x));
  r += (20.0 * sin(6.0 * x * kPiC) + 20.0 * sin(2.0 * x * kPiC)) * 2.0 / 3.0;
  r += (20.0 * sin(y * kPiC) + 40.0 * sin(y / 3.0 * kPiC)) * 2.0 / 3.0;
  r += (160.0 * sin(y / 12.0 * kPiC) + 320.0 * sin(y * kPiC / 30.0)) * 2.0 / 3.0;
  return r;
}

double c_offset_lon(double x, double y) {
  double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * sqrt(fabs(x));
  r += (20.0 * sin(6.0 * x * kPiC) + 20.0 * sin(2.0 * x * kPiC)) * 2.0 / 3.0;
  r += (20.0 * sin(x * kPiC) + 40.0 * sin(x / 3.0 * kPiC)) * 2.0 / 3.0;
  r += (150.0 * sin(x / 12.0 * kPiC) + 300.0 * sin(x / 30.0 * kPiC)) * 2.0 / 3.0;
  return r;
}

void c_forward(double lat, double lon, double* outLat, double* outLon) {
  if (c_outside(lat, lon)) {
    *outLat = lat;
    *outLon = lon;
    return;
  }
  const double a = 6378245.0;
  const double ee = 0.00669342162296594323;
  double radLat = lat / 180.0 * kPiC;
  double s = sin(radLat);
  double magic = 1 - ee * s * s;
  double sqrtMagic = sqrt(magic);
  // Metres become degrees by dividing by the length of one degree along the meridian, whose radius
  // of curvature is a * (1 - ee) / (magic * sqrtMagic). At latitude 35, longitude 105 the shift of
  // -100 m gives about -0.0009 degrees.
  double dLat =
      c_offset_lat(lon - 105.0, lat - 35.0) * 180.0 / ((a * (1 - ee)) / (magic * sqrtMagic) * kPiC);
  // A degree of longitude shortens with latitude, hence cos(radLat) in the divisor.
  double dLon =
      c_offset_lon(lon - 105.0, lat - 35.0) * 180.0 / (a / sqrtMagic * cos(radLat) * kPiC);
  *outLat = lat + dLat;
  *outLon = lon + dLon;
}

// Inverts c_forward by iteration: the guess starts at the shifted point, and each step subtracts
// the amount by which its forward image misses the target. A point outside the rectangle maps to
// itself, so it leaves unchanged after one step.
void c_inverse(double lat, double lon, double* outLat, double* outLon) {
  double gLat = lat;
  double gLon = lon;
  for (int step = 0; step < 64; ++step) {
    double iLat;
    double iLon;
    c_forward(gLat, gLon, &iLat, &iLon);
    double dLat = iLat - lat;
    double dLon = iLon - lon;
    gLat -= dLat;
    gLon -= dLon;
    // Tested after the correction is applied, so the last one counts; the loop bound ends the
    // search if the tolerance is never met.
    if (fabs(dLat) < 1e-9 && fabs(dLon) < 1e-9) break;
  }
  *outLat = gLat;
  *outLon = gLon;
}
// ---- end of the C side ----

struct Points {
  std::vector<double> lat;
  std::vector<double> lon;
};

// A grid over the mainland rectangle, so every point takes the full formulas.
Points grid() {
  Points points;
  points.lat.resize(kCount);
  points.lon.resize(kCount);
  for (long i = 0; i < kCount; ++i) {
    // Latitude varies fastest and stays within 18.00 to 49.62; longitude moves one step per 3163
    // points, so i = 3163 gives 18.00, 74.01.
    points.lat[i] = 18.0 + static_cast<double>(i % 3163) * 0.01;
    points.lon[i] = 74.0 + static_cast<double>((i / 3163) % 6000) * 0.01;
  }
  return points;
}

volatile double sink = 0;

double oursForward(const Points& in, Points& out) {
  return threadCpuMillis([&] {
    for (long i = 0; i < kCount; ++i) {
      const auto c = GCJ02Transform::fromWGS84(in.lat[i], in.lon[i]);
      out.lat[i] = c.latitude;
      out.lon[i] = c.longitude;
    }
  });
}

double plainForward(const Points& in, Points& out) {
  return threadCpuMillis([&] {
    for (long i = 0; i < kCount; ++i) c_forward(in.lat[i], in.lon[i], &out.lat[i], &out.lon[i]);
  });
}

double oursInverse(const Points& in, Points& out) {
  return threadCpuMillis([&] {
    for (long i = 0; i < kCount; ++i) {
      const auto c = GCJ02Transform::toWGS84(in.lat[i], in.lon[i]);
      out.lat[i] = c.latitude;
      out.lon[i] = c.longitude;
    }
  });
}

double plainInverse(const Points& in, Points& out) {
  return threadCpuMillis([&] {
    for (long i = 0; i < kCount; ++i) c_inverse(in.lat[i], in.lon[i], &out.lat[i], &out.lon[i]);
  });
}
}  // namespace

int main() {
  const Points wgs = grid();
  // Built as grids only to have the full size; the first round overwrites the contents.
  Points gcj = grid();
  Points back = grid();
  std::vector<double> ours[2];
  std::vector<double> plain[2];
  for (int round = 0; round < kRounds; ++round) {
    ours[0].push_back(oursForward(wgs, gcj));
    plain[0].push_back(plainForward(wgs, gcj));
    // Both inverse runs read the gcj that plainForward wrote last, so their input is identical.
    ours[1].push_back(oursInverse(gcj, back));
    plain[1].push_back(plainInverse(gcj, back));
  }
  double worst = 0;
  for (long i = 0; i < kCount; ++i)
    worst = fmax(worst, fmax(fabs(back.lat[i] - wgs.lat[i]), fabs(back.lon[i] - wgs.lon[i])));
  sink = worst;
  std::printf("10M coordinates: largest round-trip error %.3g degrees\n", worst);
  BenchReport::ratio("WGS-84 to GCJ-02 x10M vs plain C", median(ours[0]), median(plain[0]), "ms",
                     1.1);
  BenchReport::ratio("GCJ-02 to WGS-84 x10M vs plain C", median(ours[1]), median(plain[1]), "ms",
                     1.1);
  return 0;
}
