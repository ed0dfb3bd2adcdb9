#include "compat/d3d8/PipelineState.h"

namespace compat::d3d8 {

PipelineState::PipelineState()
{
    // Stage 0 starts as texture times diffuse colour with the texture's alpha, the others disabled,
    // and each stage reads the coordinate set of its own number.
    stages[0].colorOp = D3DTOP_MODULATE;
    stages[0].alphaOp = D3DTOP_SELECTARG1;
    for (int i = 0; i < kStageCount; ++i)
        stages[i].texCoordIndex = static_cast<DWORD>(i);
}

} // namespace compat::d3d8
