// One texture: positions through the engine's model-view-projection matrix, the texture
// coordinate passed on unchanged.
attribute vec4 a_position;
attribute vec2 a_texCoord1;

varying vec2 v_texCoord1;

void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord1 = a_texCoord1;
}
