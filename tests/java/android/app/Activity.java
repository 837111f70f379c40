package android.app;

import android.content.Intent;
import lunchbox.Probe;

// Stand-in for the platform's activity: the three calls the game makes on it.
public class Activity {
  private final Intent intent;
  private final Object vibrator;

  public Activity(Intent intent, Object vibrator) {
    this.intent = intent;
    this.vibrator = vibrator;
  }

  public Intent getIntent() {
    Probe.record("getIntent", "getIntent()");
    return intent;
  }

  public Object getSystemService(String name) {
    Probe.record("getSystemService", "getSystemService(" + name + ")");
    return "vibrator".equals(name) ? vibrator : null;
  }

  public boolean moveTaskToBack(boolean nonRoot) {
    Probe.record("moveTaskToBack", "moveTaskToBack(" + nonRoot + ")");
    return true;
  }
}
