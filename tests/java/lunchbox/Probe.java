package lunchbox;

import android.app.Activity;
import android.content.Intent;
import android.os.Vibrator;
import java.nio.charset.StandardCharsets;

// What the native side did to the stand-in Android classes, and the switches a test turns.
public final class Probe {
  private static final StringBuilder calls = new StringBuilder();
  // Name of the stand-in method that throws instead of answering ("" for none).
  private static String failIn = "";

  private Probe() {}

  public static void reset() {
    calls.setLength(0);
    failIn = "";
  }

  // The calls so far, oldest first, separated by ";".
  public static String calls() { return calls.toString(); }

  public static void failIn(String method) { failIn = method; }

  // An activity whose launch intent holds the extra key=value (no intent at all when key is
  // null) and whose system services include a vibrator when asked. The value comes as UTF-8
  // bytes, which the native side can pass without conversion.
  public static Activity newActivity(String key, byte[] value, boolean vibrator) {
    Intent intent = null;
    if (key != null) {
      intent = new Intent();
      intent.putExtra(key, value == null ? null : new String(value, StandardCharsets.UTF_8));
    }
    return new Activity(intent, vibrator ? new Vibrator() : null);
  }

  // Called by every stand-in method: records `call` and throws when `method` is to fail.
  public static void record(String method, String call) {
    if (calls.length() > 0) calls.append(';');
    calls.append(call);
    if (method.equals(failIn)) throw new IllegalStateException(method + " failed");
  }
}
