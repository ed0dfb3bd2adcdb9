// Renders the bitmap fonts of recipe files into the engine's font descriptors and glyph pictures.
#include "tools/content/FontRenderer.h"
#include "tools/content/RecipeMain.h"

int main(int argc, char** argv)
{
    return content::RunRecipes(argc, argv, 2, "FONT_FOLDER OUTPUT_FOLDER", [&](const char* recipe) {
        content::RenderFontRecipe(recipe, argv[1], argv[2]);
    });
}
