package android.os;

import lunchbox.Probe;

// Stand-in for the one-shot effect, with the platform's argument checks.
public class VibrationEffect {
  public static final int DEFAULT_AMPLITUDE = -1;

  private final long timing;
  private final int amplitude;

  private VibrationEffect(long timing, int amplitude) {
    this.timing = timing;
    this.amplitude = amplitude;
  }

  public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
    Probe.record("createOneShot", "createOneShot(" + milliseconds + "," + amplitude + ")");
    if (milliseconds <= 0) {
      throw new IllegalArgumentException("timing must be positive: " + milliseconds);
    }
    if (amplitude != DEFAULT_AMPLITUDE && (amplitude < 1 || amplitude > 255)) {
      throw new IllegalArgumentException("amplitude must be 1..255: " + amplitude);
    }
    return new VibrationEffect(milliseconds, amplitude);
  }

  @Override
  public String toString() {
    return "OneShot " + timing + "ms " + amplitude;
  }
}
