package android.os;

import lunchbox.Probe;

// Stand-in for the vibrator service: both vibrate calls, recorded with their arguments.
public class Vibrator {
  public void vibrate(long milliseconds) {
    Probe.record("vibrate", "vibrate(" + milliseconds + ")");
  }

  public void vibrate(VibrationEffect effect) {
    Probe.record("vibrate", "vibrate(" + effect + ")");
  }
}
