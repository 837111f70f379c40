package android.os;

// Stand-in for the build information: only the API level, which tests set.
public class Build {
  public static class VERSION {
    public static int SDK_INT = 0;
  }
}
