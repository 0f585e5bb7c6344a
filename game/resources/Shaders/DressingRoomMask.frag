// The pattern shown through the cut: u_texture1 is the pattern, u_texture2 the cut's art, whose
// alpha is the mask. The output is premultiplied (blended with one, one minus source alpha).
varying vec2 v_texCoord1;
varying vec2 v_texCoord2;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;

void main() {
    vec4 pattern = texture2D(u_texture1, v_texCoord1);
    float mask = texture2D(u_texture2, v_texCoord2).a;
    // Patterns are stored premultiplied: scaling all four channels keeps them so.
    gl_FragColor = pattern * mask;
}
