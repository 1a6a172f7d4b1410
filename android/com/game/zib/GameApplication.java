package com.game.zib;

/** The application class: the privacy page's address. */
public class GameApplication {
    public static String getYinSiUrl() { return AppActivity.getDevice().privacyUrl(); }
}
