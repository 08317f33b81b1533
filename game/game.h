#pragma once

// Loads every picture of the game from the working directory under its label.
void loadSprites();

// Puts the score counter at the top of the screen.
void drawHUD();
