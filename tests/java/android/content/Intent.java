package android.content;

import java.util.HashMap;
import lunchbox.Probe;

// Stand-in for the launch intent: string extras only.
public class Intent {
  private final HashMap<String, String> extras = new HashMap<>();

  public Intent putExtra(String name, String value) {
    extras.put(name, value);
    return this;
  }

  public String getStringExtra(String name) {
    Probe.record("getStringExtra", "getStringExtra(" + name + ")");
    return extras.get(name);
  }
}
